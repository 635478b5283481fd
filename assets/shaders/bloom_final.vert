#version 430 core
// Full-window quad for the bloom passes: position already in clip space.

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;

// The part of the targets in use: a scene drawn smaller than its targets fills only their corner.
uniform vec2 uvScale = vec2(1.0);

out vec2 screenUv;

void main() {
    screenUv = uv * uvScale;
    gl_Position = vec4(position, 1.0);
}
