#version 430 core
// One cell of the blur's mask: 1 where any texel of the bright image under the cell's block of
// blur pixels has light, 0 where all of them are black. Drawn with blur.vert.

uniform sampler2D image;
// Texels of the image per cell, each way.
uniform vec2 texelsPerCell;

layout(location = 0) out vec4 lit;

void main() {
    vec2 cell = floor(gl_FragCoord.xy);
    ivec2 first = ivec2(cell * texelsPerCell);
    ivec2 end = min(ivec2(ceil((cell + 1.0) * texelsPerCell)), textureSize(image, 0));
    float found = 0.0;
    for (int y = first.y; y < end.y; ++y) {
        for (int x = first.x; x < end.x; ++x) {
            // NaN counts as light too: the blur would spread it.
            if (any(notEqual(texelFetch(image, ivec2(x, y), 0).rgb, vec3(0.0)))) {
                found = 1.0;
            }
        }
    }
    // Alpha 1 either way: under blending a dark cell must still overwrite last frame's.
    lit = vec4(found, 0.0, 0.0, 1.0);
}
