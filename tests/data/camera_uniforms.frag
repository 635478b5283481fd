#version 430 core
uniform int draw_normals;
uniform int draw_texcoords;
uniform int draw_norMap;

in vec3 tint;
out vec4 color;

void main() {
    color = vec4(tint * float(draw_normals + 2 * draw_texcoords + 4 * draw_norMap), 1.0);
}
