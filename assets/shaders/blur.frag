#version 430 core
// One direction of a separable Gaussian (sigma 2 texels, radius 4). Neighbouring texel pairs
// share one bilinear fetch placed between them by their weights, so nine texels cost five
// fetches. The ping-pong passes alternate directions and widen the glow as they go.

const float CENTRE_WEIGHT = 0.2041637;
const float PAIR_WEIGHTS[2] = float[2](0.3040054, 0.0939128);
const float PAIR_OFFSETS[2] = float[2](1.4073334, 3.2942150);

uniform sampler2D image;
uniform int horizontal;
// From the pixel to the image's texture coordinate (a scene drawn smaller than its targets fills
// only their corner).
uniform vec2 pixelToUv;

layout(location = 0) out vec4 color;

void main() {
    vec2 screenUv = gl_FragCoord.xy * pixelToUv;
    vec2 texel = 1.0 / vec2(textureSize(image, 0));
    vec2 direction = horizontal != 0 ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);

    vec3 sum = texture(image, screenUv).rgb * CENTRE_WEIGHT;
    for (int i = 0; i < 2; ++i) {
        vec2 offset = direction * PAIR_OFFSETS[i];
        sum += texture(image, screenUv + offset).rgb * PAIR_WEIGHTS[i];
        sum += texture(image, screenUv - offset).rgb * PAIR_WEIGHTS[i];
    }
    color = vec4(sum, 1.0);
}
