#version 430 core
// The bloom passes draw clip-space rectangles: the whole target, or the parts of it near light.
// Their fragment stages find their texels from gl_FragCoord, so any rectangle gives the same pixels.

layout(location = 0) in vec3 position;

void main() {
    gl_Position = vec4(position, 1.0);
}
