#version 430 core
// A minimal valid pair for the shader-program tests.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;

uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform mat4 viewProjMatrix = mat4(1.0);

out vec3 shadedNormal;

void main() {
    shadedNormal = normalMatrix * normal + vec3(uv, 0.0);
    gl_Position = viewProjMatrix * modelMatrix * vec4(position, 1.0);
}
