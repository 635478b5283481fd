#version 430 core
// Glyph quads in window pixels: xy the corner, zw its place in the glyph texture.

layout(location = 0) in vec4 vertex;

uniform mat4 projection;

out vec2 glyphUv;

void main() {
    glyphUv = vertex.zw;
    gl_Position = projection * vec4(vertex.xy, 0.0, 1.0);
}
