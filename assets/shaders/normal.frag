#version 430 core
// Diffuse texture with tangent-space normal mapping under every point light. The lighting
// matches procedural.frag, so textured and procedural surfaces sit together in one cave.

const int MAX_POINT_LIGHTS = 64;
// Scene colour above this luminance spills into the bloom.
const float BRIGHT_THRESHOLD = 1.0;
// Cold cave fill, scaled by the ambient coefficient: unlit walls stay just visible.
const vec3 AMBIENT_FILL = vec3(0.30, 0.32, 0.38);

struct PointLight {
    vec3 color;
    vec3 position;
    vec3 attenuation; // all three hold the light's reach in metres
};

uniform PointLight pointLights[MAX_POINT_LIGHTS];
uniform int numPointLights;
// A draw of one part of the level may name the lights that can reach it (in their order above);
// the others would add exactly nothing. Without a list every light is visited.
uniform int useLightIndices;
uniform int numLightIndices;
uniform int lightIndices[MAX_POINT_LIGHTS];
uniform vec3 camera_world;
uniform vec3 materialCoefficients; // ambient, diffuse, specular
uniform float specularAlpha;
uniform int draw_normals;
uniform int draw_texcoords;
uniform int draw_norMap;
uniform sampler2D diffuseTexture;
uniform sampler2D normalTexture;

in vec3 worldPosition;
in vec3 worldNormal;
in vec3 worldTangent;
in vec2 surfaceUv;

layout(location = 0) out vec4 sceneColor;
layout(location = 1) out vec4 brightColor;

// Smooth window on the reach times a soft inverse square: exactly zero at the reach.
float lightFalloff(float distanceToLight, float reach) {
    float x = distanceToLight / reach;
    float x2 = x * x;
    float window = clamp(1.0 - x2 * x2, 0.0, 1.0);
    return window * window / (1.0 + 16.0 * x2);
}

// The true facing of the triangle, always towards the eye; up when the triangle is seen edge-on.
vec3 screenFaceNormal(vec3 p) {
    vec3 across = cross(dFdx(p), dFdy(p));
    float crossLength = length(across);
    return crossLength > 1e-12 ? across / crossLength : vec3(0.0, 1.0, 0.0);
}

// Normal map texels hold the tangent-space normal as n * 0.5 + 0.5: red along +u (the
// tangent), green along the bitangent, blue out of the surface.
vec3 mappedNormal(vec3 n, vec3 tangent, vec3 texel) {
    vec3 t = tangent - dot(tangent, n) * n;
    float tangentLength = length(t);
    if (tangentLength < 1e-6) {
        return n;
    }
    t /= tangentLength;
    vec3 b = cross(n, t);
    vec3 mapped = t * texel.x + b * texel.y + n * texel.z;
    float mappedLength = length(mapped);
    return mappedLength > 1e-6 ? mapped / mappedLength : n;
}

void main() {
    vec3 faceNormal = screenFaceNormal(worldPosition);
    float normalLength = length(worldNormal);
    vec3 n = normalLength > 1e-6 ? worldNormal / normalLength : faceNormal;

    if (draw_normals != 0) {
        sceneColor = vec4(n * 0.5 + 0.5, 1.0);
        brightColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    if (draw_texcoords != 0) {
        sceneColor = vec4(fract(surfaceUv), 0.0, 1.0);
        brightColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }

    // Sampled before any branch that differs between neighbouring pixels (mip selection).
    vec3 normalTexel = texture(normalTexture, surfaceUv).xyz * 2.0 - 1.0;
    // Texture files hold display (gamma) colours; light in linear space.
    vec3 albedo = pow(texture(diffuseTexture, surfaceUv).rgb, vec3(2.2));

    // Walls may be seen from either side: light the side that faces the eye.
    if (dot(n, faceNormal) < 0.0) {
        n = -n;
    }
    if (draw_norMap != 0) {
        n = mappedNormal(n, worldTangent, normalTexel);
    }

    float ka = materialCoefficients.x;
    float kd = materialCoefficients.y;
    float ks = materialCoefficients.z;
    // Blinn's half-vector lobe is about four times wider than Phong's for the same exponent.
    float shininess = max(specularAlpha * 4.0, 1.0);
    vec3 viewDirection = normalize(camera_world - worldPosition);
    vec3 color = ka * AMBIENT_FILL * albedo;

    int count = min(useLightIndices != 0 ? numLightIndices : numPointLights, MAX_POINT_LIGHTS);
    for (int j = 0; j < count; ++j) {
        int i = useLightIndices != 0 ? min(lightIndices[j], MAX_POINT_LIGHTS - 1) : j;
        vec3 toLight = pointLights[i].position - worldPosition;
        float distanceSquared = dot(toLight, toLight);
        float reach = pointLights[i].attenuation.x;
        if (reach <= 0.0 || distanceSquared >= reach * reach) {
            continue;
        }
        float distanceToLight = sqrt(distanceSquared);
        vec3 l = toLight / max(distanceToLight, 1e-4);
        vec3 radiance = pointLights[i].color * lightFalloff(distanceToLight, reach);

        float nDotL = dot(n, l);
        float diffuse = max(nDotL, 0.0);
        vec3 halfway = normalize(l + viewDirection);
        float specular = pow(max(dot(n, halfway), 0.0), shininess) * smoothstep(0.0, 0.15, nDotL);

        color += radiance * (kd * diffuse * albedo + ks * specular);
    }

    sceneColor = vec4(color, 1.0);
    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    float excess = max(luminance - BRIGHT_THRESHOLD, 0.0);
    brightColor = vec4(color * (excess / max(luminance, 1e-4)), 1.0);
}
