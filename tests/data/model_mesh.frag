#version 430 core
// The material's coefficients as the colour; the normal only keeps normalMatrix alive.
in vec3 worldNormal;

uniform vec3 materialCoefficients;

out vec4 color;

void main() {
    color = vec4(materialCoefficients + 1e-6 * normalize(worldNormal), 1.0);
}
