#version 430 core
uniform vec3 materialCoefficients;
uniform float specularAlpha;
uniform sampler2D diffuseTexture;
uniform sampler2D normalTexture;
uniform int flag;

in vec3 shadedNormal;

layout(location = 0) out vec4 color;

void main() {
    vec3 sampled = texture(diffuseTexture, vec2(0.5)).rgb * texture(normalTexture, vec2(0.5)).rgb;
    // Every uniform contributes, so none is optimised away; the test reads them back.
    color = vec4(materialCoefficients + sampled * 1e-3 + shadedNormal * 1e-3, specularAlpha + float(flag) * 1e-3);
}
