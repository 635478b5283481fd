#version 430 core
// The cave and everything in it that has no texture. The integer part of u picks the surface
// (see README.md in this folder); the patterns are built from world-space noise so the rock
// reads as rock from any distance. Cost matters: the game also runs on a CPU rasteriser, so
// every surface evaluates at most three noise octaves (rock a fourth, only close to the eye)
// and lights out of reach are skipped before any other work.

const int MAX_POINT_LIGHTS = 64;
// Scene colour above this luminance spills into the bloom.
const float BRIGHT_THRESHOLD = 1.0;
// Cold cave fill, scaled by the ambient coefficient: unlit rock stays just visible.
const vec3 AMBIENT_FILL = vec3(0.30, 0.32, 0.38);

const int SURFACE_ROCK = 0;
const int SURFACE_WOOD = 1;
const int SURFACE_IRON = 2;
const int SURFACE_GOLD = 3;
const int SURFACE_CLOTH = 4;
const int SURFACE_SKIN = 5;
const int SURFACE_FLAME = 6;

// The surfaces this build of the program shades, a bit each (bit 0 rock ... bit 6 flame). A mesh
// that has only some of them is drawn by a build for those alone: a software renderer runs every
// branch that any pixel of a block takes, and most blocks of the cave would pay for the noise of
// all seven surfaces. Pixels of a surface left out are shaded plain grey.
#ifndef SURFACES
#define SURFACES 127
#endif
bool shadesSurface(int surface) {
    return ((SURFACES >> surface) & 1) != 0;
}

struct PointLight {
    vec3 color;
    vec3 position;
    vec3 attenuation; // all three hold the light's reach in metres
};

uniform PointLight pointLights[MAX_POINT_LIGHTS];
// A draw of one part of the level is given only the lights that can reach it.
uniform int numPointLights;
uniform vec3 camera_world;
uniform vec3 materialCoefficients; // ambient, diffuse, specular
uniform float specularAlpha;
uniform int draw_normals;
uniform int draw_texcoords;

in vec3 worldPosition;
in vec3 worldNormal;
in vec2 surfaceUv;

layout(location = 0) out vec4 sceneColor;
layout(location = 1) out vec4 brightColor;

struct Surface {
    vec3 albedo;
    vec3 normal;
    vec3 specularColor;
    float shininess;
    float specularStrength;
    float wrap; // light wrapping round the terminator: soft materials
    vec3 emission;
};

// Two fixed turns keep the noise lattice off the world axes, along which cave walls often run.
const mat3 TURN_A = mat3(0.6486, 0.6821, -0.3376, -0.5740, 0.7297, 0.3715, 0.4998, -0.0472, 0.8649);
const mat3 TURN_B = mat3(0.6237, 0.0286, -0.7811, -0.7811, 0.0593, -0.6216, 0.0286, 0.9978, 0.0593);

float latticeValue(ivec3 cell) {
    uint h = uint(cell.x) * 73856093u ^ uint(cell.y) * 19349663u ^ uint(cell.z) * 83492791u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return float(h >> 8) * (2.0 / 16777216.0) - 1.0;
}

// Value noise in [-1, 1] with its gradient: x = value, yzw = d/dp. The gradient comes almost
// for free and bumps the normal without extra noise lookups.
vec4 valueNoise(vec3 p) {
    vec3 cellFloor = floor(p);
    vec3 f = p - cellFloor;
    vec3 s = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    vec3 ds = 30.0 * f * f * (f * (f - 2.0) + 1.0);
    ivec3 c = ivec3(cellFloor);

    float a = latticeValue(c);
    float b = latticeValue(c + ivec3(1, 0, 0));
    float d = latticeValue(c + ivec3(0, 1, 0));
    float e = latticeValue(c + ivec3(1, 1, 0));
    float g = latticeValue(c + ivec3(0, 0, 1));
    float h = latticeValue(c + ivec3(1, 0, 1));
    float k = latticeValue(c + ivec3(0, 1, 1));
    float m = latticeValue(c + ivec3(1, 1, 1));

    float kx = b - a;
    float ky = d - a;
    float kz = g - a;
    float kxy = a - b - d + e;
    float kyz = a - d - g + k;
    float kzx = a - b - g + h;
    float kxyz = -a + b + d - e + g - h - k + m;

    float value = a + kx * s.x + ky * s.y + kz * s.z + kxy * s.x * s.y + kyz * s.y * s.z + kzx * s.z * s.x +
                  kxyz * s.x * s.y * s.z;
    vec3 gradient = ds * vec3(kx + kxy * s.y + kzx * s.z + kxyz * s.y * s.z,
                              ky + kyz * s.z + kxy * s.x + kxyz * s.z * s.x,
                              kz + kzx * s.x + kyz * s.y + kxyz * s.x * s.y);
    return vec4(value, gradient);
}

// Noise of a turned and scaled copy of space, gradient brought back to world axes.
vec4 turnedNoise(mat3 turn, vec3 p, float frequency, vec3 offset) {
    vec4 n = valueNoise(turn * (p * frequency) + offset);
    return vec4(n.x, transpose(turn) * n.yzw * frequency);
}

// Tilts the normal against the gradient of a height field laid over the surface.
vec3 bumpNormal(vec3 n, vec3 heightGradient) {
    vec3 along = heightGradient - dot(heightGradient, n) * n;
    return normalize(n - along);
}

Surface rockSurface(vec3 p, vec3 n, float viewDistance) {
    // Broad forms and colour zones (about 2 m), knobs and hollows (about 0.6 m), grit (about
    // 0.15 m) and, only close to the eye, crumbs (about 4 cm). All but the broad octave tilt the
    // normal, so the torchlight rakes over bumps. Detail smaller than a couple of pixels would
    // only shimmer, so the fine octaves fade out with distance, and the crumbs cost nothing there.
    vec4 broad = turnedNoise(TURN_A, p, 0.45, vec3(0.0));
    vec4 knob = turnedNoise(TURN_B, p, 1.7, vec3(17.0, 3.0, 9.0));
    vec4 grit = turnedNoise(TURN_A, p, 6.5, vec3(5.0, 11.0, 2.0));
    float gritFade = 1.0 - smoothstep(9.0, 18.0, viewDistance);
    float crumbFade = 1.0 - smoothstep(2.5, 5.0, viewDistance);
    vec4 crumb = vec4(0.0);
    if (crumbFade > 0.0) {
        crumb = turnedNoise(TURN_B, p, 23.0, vec3(1.0, 7.0, 13.0)) * crumbFade;
    }
    grit *= gritFade;

    // Relief height: low places are hollows, where shadow and water gather; the high points are
    // worn paler.
    float height = 0.6 * knob.x + 0.25 * grit.x + 0.3 * broad.x;
    float hollow = 1.0 - smoothstep(-0.6, -0.05, height);
    float ridge = smoothstep(0.3, 0.7, height);
    // Small pits and flecks in the stone's face.
    float pits = smoothstep(0.45, 0.85, -grit.x - 0.6 * crumb.x);
    float flecks = smoothstep(0.55, 0.85, crumb.x + 0.3 * grit.x);

    // Layered colour: dark grey stone and brown earthy stone in broad zones, thin sediment beds,
    // rust-red iron stains and here and there a cold green-grey mineral tint.
    vec3 greyStone = vec3(0.175, 0.17, 0.165);
    vec3 brownStone = vec3(0.25, 0.19, 0.14);
    vec3 albedo = mix(greyStone, brownStone, smoothstep(-0.35, 0.45, broad.x + 0.35 * knob.x));
    float beds = sin(dot(p, vec3(0.1, 1.0, 0.06)) * 6.0 + broad.x * 3.0 + knob.x * 0.8);
    albedo *= 0.86 + 0.14 * beds;
    float rust = smoothstep(0.3, 0.75, knob.x * 0.7 - broad.x * 0.6);
    albedo = mix(albedo, vec3(0.24, 0.13, 0.085), 0.55 * rust);
    float mineral = smoothstep(0.45, 0.8, broad.x * 0.8 + knob.x * 0.5 - beds * 0.15);
    albedo = mix(albedo, vec3(0.12, 0.16, 0.15), 0.7 * mineral);
    albedo *= 0.88 + 0.16 * grit.x + 0.2 * ridge;
    albedo *= (1.0 - 0.25 * pits) * (1.0 + 0.2 * flecks);
    albedo *= 1.0 - 0.4 * hollow;

    // Damp: water stands in the deepest hollows and on level ground, and seeps down the walls in
    // broad patches, where it only darkens the stone.
    float up = smoothstep(0.55, 0.9, n.y);
    float seep = smoothstep(0.0, 0.5, -broad.x);
    float pool = smoothstep(0.35, 0.9, hollow) * (0.45 + 0.55 * up);
    float wet = clamp(pool + up * seep * 0.7, 0.0, 1.0);
    albedo *= 1.0 - 0.3 * max(wet, 0.6 * seep);

    // Water fills the small bumps in, so wet rock is smoother and glossier.
    vec3 detailGradient = 0.09 * knob.yzw + 0.022 * grit.yzw + 0.012 * crumb.yzw;
    Surface s;
    s.albedo = albedo;
    s.normal = bumpNormal(n, 0.06 * broad.yzw + detailGradient * (1.0 - 0.6 * wet));
    s.specularColor = vec3(1.0);
    s.shininess = specularAlpha * mix(18.0, 80.0, wet);
    s.specularStrength = mix(0.5, 6.0, wet * wet);
    s.wrap = 0.0;
    s.emission = vec3(0.0);
    return s;
}

Surface woodSurface(vec3 p, vec3 n, vec2 pattern) {
    // Grain runs along v; fract(u) crosses it. World noise keeps even a constant uv woody.
    vec4 warp = valueNoise(vec3(pattern.x * 6.0, pattern.y * 0.6, 0.0) + p * 0.8);
    vec4 fibre = valueNoise(vec3(pattern.x * 70.0, pattern.y * 3.0, 0.0) + p * 4.0);
    float ring = fract(pattern.x * 9.0 + warp.x * 1.4);
    float ringProfile = smoothstep(0.0, 0.35, ring) * smoothstep(1.0, 0.6, ring);

    Surface s;
    s.albedo = mix(vec3(0.17, 0.09, 0.04), vec3(0.42, 0.26, 0.13), ringProfile) * (0.85 + 0.15 * fibre.x);
    s.normal = bumpNormal(n, 0.01 * warp.yzw + 0.002 * fibre.yzw);
    s.specularColor = vec3(1.0, 0.9, 0.8);
    s.shininess = specularAlpha * 16.0;
    s.specularStrength = 0.7;
    s.wrap = 0.1;
    s.emission = vec3(0.0);
    return s;
}

Surface ironSurface(vec3 p, vec3 n) {
    vec4 rustNoise = turnedNoise(TURN_B, p, 3.0, vec3(2.0));
    vec4 hammer = turnedNoise(TURN_A, p, 14.0, vec3(7.0));
    float rust = smoothstep(0.2, 0.6, rustNoise.x);

    vec3 metal = vec3(0.30, 0.31, 0.33);
    Surface s;
    s.albedo = mix(metal * 0.35, vec3(0.30, 0.13, 0.05), rust);
    s.normal = bumpNormal(n, 0.002 * hammer.yzw + 0.004 * rustNoise.yzw * rust);
    s.specularColor = mix(vec3(0.75, 0.77, 0.80), vec3(0.3), rust);
    s.shininess = specularAlpha * mix(60.0, 8.0, rust);
    s.specularStrength = mix(3.0, 0.4, rust);
    s.wrap = 0.0;
    s.emission = vec3(0.0);
    return s;
}

Surface goldSurface(vec3 p, vec3 n) {
    vec4 wear = turnedNoise(TURN_A, p, 20.0, vec3(3.0));
    Surface s;
    s.albedo = vec3(0.30, 0.20, 0.05);
    s.normal = bumpNormal(n, 0.0008 * wear.yzw);
    s.specularColor = vec3(1.0, 0.78, 0.34);
    s.shininess = specularAlpha * 80.0;
    s.specularStrength = 5.0;
    s.wrap = 0.0;
    // A faint glint of its own, so a key catches the eye in a dim corner.
    s.emission = vec3(0.05, 0.035, 0.008);
    return s;
}

Surface clothSurface(vec3 p, vec3 n, vec2 pattern) {
    vec2 weaveUv = vec2(pattern.x, pattern.y) * 6.2831853 * 40.0;
    float weave = sin(weaveUv.x) * sin(weaveUv.y);
    vec4 dye = valueNoise(p * 3.0);
    Surface s;
    s.albedo = vec3(0.16, 0.17, 0.26) * (0.85 + 0.15 * weave) * (0.9 + 0.1 * dye.x);
    s.normal = n;
    s.specularColor = vec3(0.6, 0.6, 0.7);
    s.shininess = specularAlpha * 4.0;
    s.specularStrength = 0.15;
    s.wrap = 0.35;
    s.emission = vec3(0.0);
    return s;
}

Surface skinSurface(vec3 p, vec3 n) {
    vec4 pores = valueNoise(p * 40.0);
    Surface s;
    s.albedo = vec3(0.62, 0.42, 0.32) * (0.97 + 0.03 * pores.x);
    s.normal = bumpNormal(n, 0.0004 * pores.yzw);
    s.specularColor = vec3(1.0);
    s.shininess = specularAlpha * 14.0;
    s.specularStrength = 0.3;
    // Light bleeding under the skin softens the shadow line.
    s.wrap = 0.5;
    s.emission = vec3(0.0);
    return s;
}

Surface flameSurface(vec3 p, vec3 n) {
    vec4 flicker = valueNoise(p * 5.0);
    Surface s;
    s.albedo = vec3(0.05);
    s.normal = n;
    s.specularColor = vec3(1.0);
    s.shininess = specularAlpha * 90.0;
    s.specularStrength = 4.0;
    s.wrap = 0.0;
    s.emission = vec3(4.0, 2.2, 0.7) * (0.8 + 0.2 * flicker.x);
    return s;
}

// Shades what a build leaves out: never drawn while a mesh is drawn by the build for its surfaces.
Surface plainSurface(vec3 n) {
    Surface s;
    s.albedo = vec3(0.18);
    s.normal = n;
    s.specularColor = vec3(1.0);
    s.shininess = specularAlpha;
    s.specularStrength = 0.0;
    s.wrap = 0.0;
    s.emission = vec3(0.0);
    return s;
}

vec3 shade(Surface s, vec3 p, vec3 viewDirection) {
    float ka = materialCoefficients.x;
    float kd = materialCoefficients.y;
    float ks = materialCoefficients.z;
    vec3 color = ka * AMBIENT_FILL * s.albedo + s.emission;

    // Phong's mirror direction is the same for every light, so it is worked out once here; the
    // software renderers this game also runs on pay for every instruction of the loop, light by light.
    vec3 mirror = reflect(-viewDirection, s.normal);
    float exponent = max(s.shininess, 1.0) * 0.25 * 1.442695;
    // Wrapped diffuse and the specular weights do not change from light to light either.
    vec3 diffuseWeight = (kd / (1.0 + s.wrap)) * s.albedo;
    vec3 specularWeight = (ks * s.specularStrength) * s.specularColor;
    int count = min(numPointLights, MAX_POINT_LIGHTS);
    for (int i = 0; i < count; ++i) {
        // No early exit: a light out of reach weighs exactly zero through its falloff, and on a
        // software renderer the branch would cost more than the arithmetic it skips.
        vec3 toLight = pointLights[i].position - p;
        float distanceSquared = max(dot(toLight, toLight), 1e-8);
        float inverseDistance = inversesqrt(distanceSquared);
        vec3 l = toLight * inverseDistance;
        float reach = pointLights[i].attenuation.x;
        float x2 = reach > 0.0 ? distanceSquared / (reach * reach) : 1.0;
        // Smooth window on the reach times a soft inverse square: exactly zero at the reach.
        float window = clamp(1.0 - x2 * x2, 0.0, 1.0);
        vec3 radiance = pointLights[i].color * (window * window / (1.0 + 16.0 * x2));

        float nDotL = dot(s.normal, l);
        float diffuse = max(nDotL + s.wrap, 0.0);
        // x^n as exp(n (x - 1)): the same highlight where it shows (x near 1), without a logarithm.
        float specular = exp2(exponent * (min(dot(mirror, l), 1.0) - 1.0)) * clamp(nDotL * 6.6667, 0.0, 1.0);

        color += radiance * (diffuse * diffuseWeight + specular * specularWeight);
    }
    return color;
}

// The true facing of the triangle, always towards the eye; up when the triangle is seen edge-on.
vec3 screenFaceNormal(vec3 p) {
    vec3 across = cross(dFdx(p), dFdy(p));
    float crossLength = length(across);
    return crossLength > 1e-12 ? across / crossLength : vec3(0.0, 1.0, 0.0);
}

void main() {
    vec3 faceNormal = screenFaceNormal(worldPosition);
    float normalLength = length(worldNormal);
    vec3 n = normalLength > 1e-6 ? worldNormal / normalLength : faceNormal;

    int surface = clamp(int(floor(surfaceUv.x)), SURFACE_ROCK, SURFACE_FLAME);

    if (draw_normals != 0) {
        sceneColor = vec4(n * 0.5 + 0.5, 1.0);
        brightColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    if (draw_texcoords != 0) {
        sceneColor = vec4(fract(surfaceUv), float(surface) / 6.0, 1.0);
        brightColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }

    // Cave walls are seen from inside and out: light the side that faces the eye.
    if (dot(n, faceNormal) < 0.0) {
        n = -n;
    }

    vec3 p = worldPosition;
    vec2 pattern = vec2(fract(surfaceUv.x), surfaceUv.y);
    Surface s;
    if (shadesSurface(SURFACE_WOOD) && surface == SURFACE_WOOD) {
        s = woodSurface(p, n, pattern);
    } else if (shadesSurface(SURFACE_IRON) && surface == SURFACE_IRON) {
        s = ironSurface(p, n);
    } else if (shadesSurface(SURFACE_GOLD) && surface == SURFACE_GOLD) {
        s = goldSurface(p, n);
    } else if (shadesSurface(SURFACE_CLOTH) && surface == SURFACE_CLOTH) {
        s = clothSurface(p, n, pattern);
    } else if (shadesSurface(SURFACE_SKIN) && surface == SURFACE_SKIN) {
        s = skinSurface(p, n);
    } else if (shadesSurface(SURFACE_FLAME) && surface == SURFACE_FLAME) {
        s = flameSurface(p, n);
    } else if (shadesSurface(SURFACE_ROCK)) {
        s = rockSurface(p, n, length(camera_world - p));
    } else {
        s = plainSurface(n);
    }

    vec3 color = shade(s, p, normalize(camera_world - p));
    sceneColor = vec4(color, 1.0);

    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    float excess = max(luminance - BRIGHT_THRESHOLD, 0.0);
    brightColor = vec4(color * (excess / max(luminance, 1e-4)), 1.0);
}
