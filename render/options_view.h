#pragma once

#include "render/text_metrics.h"

#include <cstddef>
#include <memory>
#include <string>

class Shader;
class Text;

// Rows of text in a column, one of them chosen, for the Options screen and the extra lines of the
// title (its Options button, the best escapes). Pure arithmetic on the window size, so drawing and
// clicks agree. The text never shrinks below a readable size; rows that do not fit scroll.
struct TextRows {
    float x = 0.0f;
    float topBaseline = 0.0f; // baseline of the first visible row, from the bottom edge
    float rowHeight = 0.0f;
    float scale = 1.0f;      // of the standard face
    std::size_t first = 0;   // first visible row
    std::size_t visible = 0; // rows shown
};

// `rows` rows from `top` (pixels below the window's top) down to `bottom` (pixels above its bottom),
// scrolled so `chosen` shows.
TextRows textRows(float width, float height, std::size_t rows, std::size_t chosen, float top, float bottom);
// The row under a bottom-up cursor, or `rows` for none.
std::size_t textRowAt(const TextRows& layout, std::size_t rows, double cursorX, double cursorY, float width);

// The standard face's scale for text a player can read in this window.
float readableTextScale(float width, float height);

// Draws `count` lines (texts[i] for i in [layout.first, layout.first + layout.visible)), the chosen
// one brighter, into the bound framebuffer.
void drawTextRows(Text& text, const std::shared_ptr<Shader>& shader, const TextRows& layout,
                  const std::string* texts, std::size_t chosen, float width, float height);
// One line at a place.
void drawTextLine(Text& text, const std::shared_ptr<Shader>& shader, const std::string& line, float x,
                  float y, float scale, bool bright, float width, float height);
