#version 430 core
// Textured, normal-mapped meshes (the cave entrance). The tangent arrives per vertex; the
// bitangent is rebuilt in the fragment stage from normal and tangent.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec3 tangent;

uniform mat4 modelMatrix;
uniform mat3 normalMatrix;
uniform mat4 viewProjMatrix;

out vec3 worldPosition;
out vec3 worldNormal;
out vec3 worldTangent;
out vec2 surfaceUv;

void main() {
    vec4 world = modelMatrix * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = normalMatrix * normal;
    // Tangents follow the surface, so they move with the model matrix, not the normal matrix.
    worldTangent = mat3(modelMatrix) * tangent;
    surfaceUv = uv;
    gl_Position = viewProjMatrix * world;
}
