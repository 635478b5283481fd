#version 430 core
// Compiles alone, but reads an input plain.vert does not write: linking fails.
in vec4 neverWritten;
layout(location = 0) out vec4 color;
void main() {
    color = neverWritten;
}
