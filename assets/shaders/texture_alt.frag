#version 430 core

uniform sampler2D diffuseTexture;

in vec2 surfaceUv;

layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = vec4(texture(diffuseTexture, surfaceUv).rgb, 1.0);
}
