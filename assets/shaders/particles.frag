#version 430 core
// A soft round flame: a white-hot core inside the particle's own colour, far brighter than
// 1.0 so that it blooms. Drawn alpha-blended into both targets.

const float BRIGHT_THRESHOLD = 1.0;
const float FLAME_INTENSITY = 3.5;

in vec2 spriteCoord;
in vec4 particleColor;

layout(location = 0) out vec4 sceneColor;
layout(location = 1) out vec4 brightColor;

void main() {
    float radius = length(spriteCoord);
    float body = 1.0 - smoothstep(0.0, 1.0, radius);
    float core = 1.0 - smoothstep(0.0, 0.45, radius);
    float alpha = clamp(particleColor.a, 0.0, 1.0) * body;
    // Blended fragments still write depth: drop the invisible rim so it hides nothing behind.
    if (alpha < 0.02) {
        discard;
    }

    vec3 color = mix(particleColor.rgb, vec3(1.0, 0.95, 0.8), core * 0.6) * FLAME_INTENSITY * (0.4 + 0.6 * body);
    sceneColor = vec4(color, alpha);

    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    float excess = max(luminance - BRIGHT_THRESHOLD, 0.0);
    brightColor = vec4(color * (excess / max(luminance, 1e-4)), alpha);
}
