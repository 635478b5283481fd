#version 430 core
// Draws a level mesh seen from above: world x and z become the picture's x and y.
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;

uniform mat4 modelMatrix;
uniform mat3 normalMatrix;

out vec3 worldNormal;

void main() {
    worldNormal = normalMatrix * normal;
    vec4 world = modelMatrix * vec4(position, 1.0);
    gl_Position = vec4(world.x, world.z, 0.0, 1.0);
}
