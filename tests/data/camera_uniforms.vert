#version 430 core
// Keeps every uniform of the camera upload active so the test can read them back.
layout(location = 0) in vec3 position;

uniform mat4 projection;
uniform mat4 viewProjMatrix;
uniform vec3 camera_world;
uniform vec3 cameraUp;
uniform vec3 cameraRight;

out vec3 tint;

void main() {
    tint = camera_world + cameraUp + cameraRight;
    gl_Position = projection * viewProjMatrix * vec4(position, 1.0);
}
