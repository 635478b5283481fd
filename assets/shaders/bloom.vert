#version 430 core
// Stand-alone bright pass over a full-window quad (kept as a tool; the game's scene shaders
// write their bright part directly, so nothing draws with it).

layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;

out vec2 screenUv;

void main() {
    screenUv = uv;
    gl_Position = vec4(position, 1.0);
}
