#version 430 core
// The minimap: a rectangle in window pixels (origin bottom-left), uv (0, 0) at its bottom-left.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;

uniform mat4 projection;
uniform mat4 modelMatrix;

out vec2 mapUv;

void main() {
    mapUv = uv;
    gl_Position = projection * modelMatrix * vec4(position, 1.0);
}
