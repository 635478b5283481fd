#version 430 core

const float BRIGHT_THRESHOLD = 1.0;

uniform sampler2D scene;

in vec2 screenUv;

layout(location = 0) out vec4 brightColor;

void main() {
    vec3 color = texture(scene, screenUv).rgb;
    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    float excess = max(luminance - BRIGHT_THRESHOLD, 0.0);
    brightColor = vec4(color * (excess / max(luminance, 1e-4)), 1.0);
}
