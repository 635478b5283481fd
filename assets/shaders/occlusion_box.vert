#version 430 core
// The boxes round the level's chunks, all in one draw: each box has eight corners of its own in
// world space, so a corner's number tells whose box it is.

layout(location = 0) in vec3 position;

uniform mat4 viewProjMatrix;

flat out int box;

void main() {
    box = gl_VertexID / 8;
    gl_Position = viewProjMatrix * vec4(position, 1.0);
}
