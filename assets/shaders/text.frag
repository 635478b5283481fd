#version 430 core
// Glyph coverage lives in the red channel of the texture on unit 0.

layout(binding = 0) uniform sampler2D glyph;
uniform vec3 textColor;
// Fades a whole line (a message going away); 1 unless the caller says otherwise.
uniform float opacity = 1.0;

in vec2 glyphUv;

layout(location = 0) out vec4 color;
// Text never blooms: alpha 0 leaves the bright target as it was under blending. Where no second
// target is bound (the window) this output goes nowhere.
layout(location = 1) out vec4 brightColor;

void main() {
    float coverage = texture(glyph, glyphUv).r;
    color = vec4(textColor, coverage * opacity);
    brightColor = vec4(0.0);
}
