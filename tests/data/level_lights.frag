#version 430 core
struct PointLight {
    vec3 color;
    vec3 position;
    vec3 attenuation;
};

uniform int numPointLights;
uniform PointLight pointLights[64];
uniform vec3 materialCoefficients;
uniform float specularAlpha;

in vec3 worldNormal;
out vec4 fragColor;

void main() {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < min(numPointLights, 64); ++i) {
        sum += pointLights[i].color * pointLights[i].attenuation + pointLights[i].position;
    }
    fragColor = vec4(sum * materialCoefficients * specularAlpha + worldNormal, 1.0);
}
