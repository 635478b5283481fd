#version 430 core
// Flame particles: one small quad per instance, turned to face the camera.

layout(location = 0) in vec3 corner;   // quad corner, +-0.04 in x and y
layout(location = 1) in vec3 position; // particle centre, per instance
layout(location = 2) in vec4 color;    // per instance; alpha fades with remaining life

uniform mat4 viewProjMatrix;
uniform vec3 cameraRight;
uniform vec3 cameraUp;

// The sprite fades to nothing well inside its square, so the quad is drawn a little larger
// than the corner data to keep the visible flame the size of the particle.
const float SPRITE_SCALE = 1.6;
const float CORNER_EXTENT = 0.04;

out vec2 spriteCoord;
out vec4 particleColor;

void main() {
    vec3 world = position + (cameraRight * corner.x + cameraUp * corner.y) * SPRITE_SCALE;
    spriteCoord = corner.xy / CORNER_EXTENT;
    particleColor = color;
    gl_Position = viewProjMatrix * vec4(world, 1.0);
}
