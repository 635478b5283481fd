#version 430 core
// Composition onto the window: the HDR scene plus the blurred bright part, then a filmic
// exposure curve (deep blacks for the cave, soft roll-off for the flames) and display gamma.

const float DISPLAY_GAMMA = 2.2;

uniform sampler2D scene;
uniform sampler2D bloomBlur;
uniform int bloom;
uniform float exposure;
uniform float bloomStrength;

in vec2 screenUv;

layout(location = 0) out vec4 color;

// A rational fit of a filmic response: 0 stays 0, large values roll off towards 1.
vec3 filmicCurve(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    vec3 hdr = max(texture(scene, screenUv).rgb, vec3(0.0));
    if (bloom != 0) {
        hdr += bloomStrength * max(texture(bloomBlur, screenUv).rgb, vec3(0.0));
    }
    vec3 mapped = filmicCurve(hdr * exposure);
    color = vec4(pow(mapped, vec3(1.0 / DISPLAY_GAMMA)), 1.0);
}
