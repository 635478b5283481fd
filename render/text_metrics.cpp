/*
 * Reads the first 128 characters of a face into a table, then sizes strings from that table
 * without calling FreeType again. Advances are summed and reaches are maxima, both at scale 1
 * until measureText's last step. The boxes it returns can be tested against each other and against
 * the window.
 */
#include "render/text_metrics.h"

#include <algorithm>

FaceMetrics measureFace(FT_Face face) {
    FaceMetrics metrics;
    for (unsigned code = 0; code < metrics.glyphs.size(); ++code) {
        // Rendered, so the reach is that of the bitmap Text draws, not of the outline.
        if (face == nullptr || FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        GlyphExtent& glyph = metrics.glyphs[code];
        // An advance of 650 gives 10 pixels: the fraction goes before any scaling.
        glyph.advance = static_cast<float>(static_cast<unsigned>(slot->advance.x) >> 6);
        if (slot->bitmap.rows > 0 && slot->bitmap.width > 0) {
            glyph.top = static_cast<float>(slot->bitmap_top);
            // 12 rows with top 9 reach 3 below the baseline. A bitmap floating above it gives a
            // negative value, which measureText's maximum with 0 discards.
            glyph.below = static_cast<float>(static_cast<int>(slot->bitmap.rows) - slot->bitmap_top);
        }
    }
    return metrics;
}

TextBox measureText(const FaceMetrics& metrics, std::string_view text, float x, float y, float scale) {
    float advance = 0.0f;
    float top = 0.0f;
    float below = 0.0f;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= metrics.glyphs.size()) {
            continue;
        }
        const GlyphExtent& glyph = metrics.glyphs[code];
        advance += glyph.advance;
        top = std::max(top, glyph.top);
        below = std::max(below, glyph.below);
    }
    return {x, y - below * scale, advance * scale, (top + below) * scale};
}

bool overlaps(const TextBox& a, const TextBox& b) {
    // Strict comparisons: boxes that only share an edge do not overlap.
    return a.x < b.right() && b.x < a.right() && a.y < b.top() && b.y < a.top();
}

bool insideWindow(const TextBox& box, float windowWidth, float windowHeight) {
    return box.x >= 0.0f && box.y >= 0.0f && box.right() <= windowWidth && box.top() <= windowHeight;
}
