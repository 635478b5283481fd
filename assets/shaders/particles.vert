#version 430 core
// Flame particles: one small quad per instance, turned to face the camera. A puff is born large
// and taller than wide, a tongue of fire, and shrinks to a spark as it rises and its life runs out.

layout(location = 0) in vec3 corner;   // quad corner, +-0.04 in x and y
layout(location = 1) in vec3 position; // particle centre, per instance
layout(location = 2) in vec4 color;    // per instance; alpha is the share of its life left

uniform mat4 viewProjMatrix;
uniform vec3 cameraRight;
uniform vec3 cameraUp;

const float CORNER_EXTENT = 0.04;
// Sprite size over the corner data. Young puffs overlap heavily near the wick, which builds the
// flame's body; older ones shrink so the flame tapers instead of rising as a pillar of balls.
const float BIRTH_SCALE = 2.1;
const float DEATH_SCALE = 0.6;
// Flames lick upwards: the sprite is taller than wide, most of all while young.
const float BIRTH_STRETCH = 1.7;
// Below this share of its life a puff has burnt out; a few fly on as small sparks instead.
const float SPARK_LIFE = 0.3;
const float SPARK_SHARE = 0.12;
const float SPARK_SCALE = 0.5;

out vec2 spriteCoord;
out vec4 particleColor;
// A fixed random number per particle, so neighbouring puffs do not look cloned.
flat out float particleSeed;

void main() {
    float life = clamp(color.a, 0.0, 1.0);
    uint h = uint(gl_InstanceID) * 2654435761u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    particleSeed = float(h & 0xffffu) / 65535.0;
    spriteCoord = corner.xy / CORNER_EXTENT;
    particleColor = vec4(color.rgb, life);

    if (life < SPARK_LIFE && particleSeed > SPARK_SHARE) {
        // Burnt out: all four corners on one point outside the view, so no pixel is shaded.
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    float scale = life < SPARK_LIFE ? SPARK_SCALE : mix(DEATH_SCALE, BIRTH_SCALE, life * (2.0 - life));
    float stretch = mix(1.0, BIRTH_STRETCH, life);
    vec3 offset = cameraRight * (corner.x * scale) + cameraUp * (corner.y * scale * stretch);
    gl_Position = viewProjMatrix * vec4(position + offset, 1.0);
}
