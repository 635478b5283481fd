#version 430 core
// Flat-coloured meshes (kept for debugging; the game loads it but draws nothing with it).

layout(location = 0) in vec3 position;

uniform mat4 modelMatrix;
uniform mat4 viewProjMatrix;

void main() {
    gl_Position = viewProjMatrix * modelMatrix * vec4(position, 1.0);
}
