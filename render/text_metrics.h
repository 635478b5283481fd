#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <string_view>

// How far each character of a face reaches, at the face's pixel size and scale 1: the whole-pixel
// advance the pen moves by (as Text draws it) and the bitmap's reach above and below the baseline.
// Read with FreeType alone, so layouts and hit tests are computed without a GL context.
struct GlyphExtent {
    float advance = 0.0f;
    float top = 0.0f;
    float below = 0.0f;
};

struct FaceMetrics {
    std::array<GlyphExtent, 128> glyphs{};
};

// The face's pixel size must be set. A character FreeType cannot load takes no space, as in Text.
FaceMetrics measureFace(FT_Face face);

// A rectangle in window pixels, origin bottom-left.
struct TextBox {
    float x = 0.0f; // left
    float y = 0.0f; // bottom
    float width = 0.0f;
    float height = 0.0f;
    float right() const { return x + width; }
    float top() const { return y + height; }
};

// The area a string drawn with its pen at (x, y) on the baseline covers: from the pen to the pen's
// end, from the lowest to the highest reach of its glyphs.
TextBox measureText(const FaceMetrics& metrics, std::string_view text, float x, float y, float scale);

bool overlaps(const TextBox& a, const TextBox& b);
bool insideWindow(const TextBox& box, float windowWidth, float windowHeight);
