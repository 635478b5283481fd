#version 430 core
// The fast picture, composed at the scene's size, stretched over the window's pixels. Where a
// bilinear stretch blurs every edge over a whole scene texel and steps along diagonals, this reads
// the 2 x 2 texels around the pixel and
// - follows the edge: when one diagonal of the four holds far more alike colours than the other,
//   the cell is cut along it and each half interpolated on its own (a diagonal edge stays a
//   straight line, not a staircase);
// - sharpens by contrast: where the four differ a lot (an edge) the blend between them is made
//   steeper, where they differ little (a smooth fall of light) it stays linear; flat areas are
//   unchanged either way, and the result never leaves the four texels' range.

uniform sampler2D picture;
// From a window pixel to the picture's texels, and the last texel in use (the scene may fill only
// a corner of its target).
uniform vec2 windowToScene;
uniform vec2 lastTexel;
// 0 is a plain bilinear stretch; 1 the full steepening at an edge.
uniform float sharpness = 0.8;

layout(location = 0) out vec4 color;

float luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}

void main() {
    vec2 p = gl_FragCoord.xy * windowToScene - 0.5;
    vec2 cell = floor(p);
    vec2 t = p - cell;
    ivec2 i0 = clamp(ivec2(cell), ivec2(0), ivec2(lastTexel));
    ivec2 i1 = clamp(ivec2(cell) + 1, ivec2(0), ivec2(lastTexel));
    vec3 a = texelFetch(picture, i0, 0).rgb;
    vec3 b = texelFetch(picture, ivec2(i1.x, i0.y), 0).rgb;
    vec3 c = texelFetch(picture, ivec2(i0.x, i1.y), 0).rgb;
    vec3 d = texelFetch(picture, i1, 0).rgb;
    float la = luma(a), lb = luma(b), lc = luma(c), ld = luma(d);

    // Steeper where the cell holds an edge: the blend's weights pulled towards the nearer texel.
    float contrast = max(max(la, lb), max(lc, ld)) - min(min(la, lb), min(lc, ld));
    float steep = sharpness * smoothstep(0.03, 0.25, contrast);
    t = mix(t, t * t * (3.0 - 2.0 * t), steep);

    vec3 bilinear = mix(mix(a, b, t.x), mix(c, d, t.x), t.y);
    // The diagonal whose ends are alike runs along the edge.
    float acrossAD = abs(la - ld);
    float acrossBC = abs(lb - lc);
    vec3 cut;
    if (acrossAD < acrossBC) {
        cut = t.x > t.y ? a + t.x * (b - a) + t.y * (d - b) : a + t.y * (c - a) + t.x * (d - c);
    } else {
        cut = t.x + t.y < 1.0 ? a + t.x * (b - a) + t.y * (c - a)
                              : d + (1.0 - t.x) * (c - d) + (1.0 - t.y) * (b - d);
    }
    float directed = smoothstep(0.2, 0.6, abs(acrossAD - acrossBC) / (acrossAD + acrossBC + 1e-3));
    color = vec4(mix(bilinear, cut, directed), 1.0);
}
