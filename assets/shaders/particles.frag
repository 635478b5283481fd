#version 430 core
// A soft flame puff. Heat sets both hue and brightness, as in a real flame: a young puff burns
// white-yellow at its heart and orange towards its edge, and cools through orange to a deep red
// as its life (the instance alpha) runs out. Each puff is only faintly opaque; where dozens
// overlap near the wick they build a glowing body well above 1.0, so the flame blooms.
//
// Puffs are drawn after the rock, depth tested but not written, and blended premultiplied (one,
// one minus source alpha): the colour out is already weighted by its coverage, so a puff's rim
// fades smoothly into the wall behind it.

const float BRIGHT_THRESHOLD = 1.0;
// Opacity at the heart of a newborn puff.
const float PUFF_OPACITY = 0.34;
// Below this share of its life a puff is a spark (or gone: the vertex stage drops the rest).
const float SPARK_LIFE = 0.3;

const vec3 EMBER_COLOR = vec3(0.55, 0.045, 0.006);
const vec3 RED_COLOR = vec3(1.0, 0.22, 0.025);
const vec3 ORANGE_COLOR = vec3(1.0, 0.47, 0.08);
const vec3 CORE_COLOR = vec3(1.0, 0.92, 0.74);
const vec3 SPARK_COLOR = vec3(2.6, 0.9, 0.18);

in vec2 spriteCoord;
in vec4 particleColor;

layout(location = 0) out vec4 sceneColor;
layout(location = 1) out vec4 brightColor;

// Hotter is yellower, then whiter, and much brighter. The instance colour is the flame's own tint
// between orange and the white core.
vec3 flameColor(float heat, vec3 tint) {
    vec3 hue;
    if (heat < 0.3) {
        hue = mix(EMBER_COLOR, RED_COLOR, heat / 0.3);
    } else if (heat < 0.55) {
        hue = mix(RED_COLOR, ORANGE_COLOR, (heat - 0.3) / 0.25);
    } else if (heat < 0.78) {
        hue = mix(ORANGE_COLOR, tint, (heat - 0.55) / 0.23);
    } else {
        hue = mix(tint, CORE_COLOR, (heat - 0.78) / 0.22);
    }
    return hue * mix(0.7, 7.0, heat * heat);
}

void main() {
    float r2 = dot(spriteCoord, spriteCoord);
    float life = clamp(particleColor.a, 0.0, 1.0);
    if (r2 >= 1.0) {
        discard;
    }
    // Gaussian falling to exactly zero at the quad's inscribed circle.
    float body = exp(-3.0 * r2) * (1.0 - r2);
    if (life < SPARK_LIFE) {
        // A spark: a hot point that glows on until the very end.
        if (body < 0.35) {
            discard;
        }
        vec3 spark = SPARK_COLOR * mix(0.6, 1.0, life / SPARK_LIFE);
        sceneColor = vec4(spark, 1.0);
        float sparkLuminance = dot(spark, vec3(0.2126, 0.7152, 0.0722));
        brightColor = vec4(spark * (max(sparkLuminance - BRIGHT_THRESHOLD, 0.0) / sparkLuminance), 1.0);
        return;
    }

    float heat = clamp(pow(life, 1.5) * (0.35 + 0.75 * body), 0.0, 1.0);
    vec3 tint = max(clamp(particleColor.rgb, 0.0, 1.0), vec3(0.0, 0.0, 0.2));
    vec3 color = flameColor(heat, tint);
    float alpha = PUFF_OPACITY * body * smoothstep(0.0, 0.6, life);

    if (alpha <= 0.0) {
        discard;
    }
    sceneColor = vec4(color * alpha, alpha);

    float luminance = dot(color, vec3(0.2126, 0.7152, 0.0722));
    float excess = max(luminance - BRIGHT_THRESHOLD, 0.0);
    brightColor = vec4(color * (excess / max(luminance, 1e-4)) * alpha, alpha);
}
