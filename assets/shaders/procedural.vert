#version 430 core
// Cave, door, keys, lamps and the player's arm: one untextured material, shaded per surface in
// the fragment stage. World-space position and normal go down the pipe so the procedural
// patterns stick to the rock instead of swimming with the camera.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec3 tangent;

uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform mat4 viewProjMatrix;

out vec3 worldPosition;
out vec3 worldNormal;
out vec2 surfaceUv;

void main() {
    vec4 world = modelMatrix * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = normalMatrix * normal;
    surfaceUv = uv;
    gl_Position = viewProjMatrix * world;
}
