#version 430 core
// Does not compile: the statement below lacks its semicolon.
layout(location = 0) out vec4 color;
void main() {
    color = vec4(1.0)
}
