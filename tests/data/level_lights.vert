#version 430 core
// Lights a level mesh just enough that every uniform the level draw writes stays active.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;

uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform mat4 viewProjMatrix;

out vec3 worldNormal;

void main() {
    worldNormal = normalMatrix * normal;
    gl_Position = viewProjMatrix * modelMatrix * vec4(position, 1.0);
}
