#version 430 core
// A soft round flame puff: hot and yellow while young, deep orange as it fades (the instance
// alpha is the life left), brighter than 1.0 at its heart so that it blooms. Drawn
// alpha-blended into both targets.

const float BRIGHT_THRESHOLD = 1.0;
const float FLAME_INTENSITY = 2.6;
const vec3 EMBER_COLOR = vec3(1.0, 0.32, 0.05);
const vec3 CORE_COLOR = vec3(1.0, 0.92, 0.7);

in vec2 spriteCoord;
in vec4 particleColor;

layout(location = 0) out vec4 sceneColor;
layout(location = 1) out vec4 brightColor;

void main() {
    float life = clamp(particleColor.a, 0.0, 1.0);
    float radius = length(spriteCoord);
    // Gaussian-like puff cut off smoothly before the quad's edge, so neighbours melt together.
    float body = exp(-4.0 * radius * radius) * (1.0 - smoothstep(0.7, 1.0, radius));
    float alpha = life * body;
    // Blended fragments still write depth: drop the faint rim, or it would hide the puffs
    // behind it and ring each one with a dark halo. Older puffs keep less of themselves, so
    // the flame tapers as it rises.
    if (body < mix(0.7, 0.3, life)) {
        discard;
    }

    vec3 hue = mix(EMBER_COLOR, particleColor.rgb, life);
    hue = mix(hue, CORE_COLOR, (1.0 - smoothstep(0.0, 0.4, radius)) * life * 0.4);
    // Even brightness across the puff: darkening the rim would shade each puff like a ball.
    vec3 color = hue * FLAME_INTENSITY * (0.35 + 0.65 * life);
    sceneColor = vec4(color, alpha);

    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    float excess = max(luminance - BRIGHT_THRESHOLD, 0.0);
    brightColor = vec4(color * (excess / max(luminance, 1e-4)), alpha);
}
