#version 430 core
// The fast picture's blur, in three passes in place of ten: the bright part of the scene's colour
// averaged down to a quarter of its size each way, then (where that is not wide enough for the
// scale) one Gaussian each way at that size.
// The taps come from the program: a centre fetch and pairs at ± offset, each pair one bilinear
// fetch standing for two texels.

const int MAX_PAIRS = 4;
// What the scene's shaders count as bright: the share of a colour above this luminance.
const float BRIGHT_THRESHOLD = 1.0;

uniform sampler2D image;
uniform vec2 pixelToUv;
// The last texel centre in use, as a coordinate: a scene drawn smaller than its targets must not
// pull in what lies beyond its corner.
uniform vec2 uvLimit;
// 1: the image is the scene's colour: average the bright part of the 4 × 4 texels under the pixel
// and blur nothing.
uniform int downsample;
uniform vec2 direction; // (1, 0) or (0, 1)
uniform float centreWeight;
// Unused pairs have weight 0: a loop of fixed length runs far faster on a software renderer.
uniform vec2 taps[MAX_PAIRS]; // offset in texels, weight of each side

layout(location = 0) out vec4 color;

vec3 brightPart(vec3 c) {
    float luminance = dot(c, vec3(0.2126, 0.7152, 0.0722));
    return c * (max(luminance - BRIGHT_THRESHOLD, 0.0) / max(luminance, 1e-4));
}

void main() {
    vec2 screenUv = gl_FragCoord.xy * pixelToUv;
    vec2 texel = 1.0 / vec2(textureSize(image, 0));
    if (downsample != 0) {
        // The bright part of each of the 4 × 4 texels, averaged: a lone spark keeps its glow (the
        // bright part of an average of it with dark texels would be far less). The scene's last
        // row and column stand in for what lies beyond them.
        ivec2 first = ivec2(floor(screenUv / texel)) - 2;
        ivec2 last = ivec2(floor(uvLimit / texel));
        vec3 sum = vec3(0.0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                sum += brightPart(texelFetch(image, min(first + ivec2(x, y), last), 0).rgb);
            }
        }
        color = vec4(sum * (1.0 / 16.0), 1.0);
        return;
    }
    vec2 step = direction * texel;
    vec3 sum = textureLod(image, screenUv, 0.0).rgb * centreWeight;
    for (int i = 0; i < MAX_PAIRS; ++i) {
        vec2 offset = step * taps[i].x;
        sum += (textureLod(image, min(screenUv + offset, uvLimit), 0.0).rgb +
                textureLod(image, screenUv - offset, 0.0).rgb) *
               taps[i].y;
    }
    color = vec4(sum, 1.0);
}
