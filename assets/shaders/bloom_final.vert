#version 430 core
// Full-window quad for the bloom passes: position already in clip space.

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;

out vec2 screenUv;

void main() {
    screenUv = uv;
    gl_Position = vec4(position, 1.0);
}
