#include "render/options_view.h"

#include "render/menu_screens.h"
#include "render/overlay_state.h"
#include "render/renderer.h"
#include "render/text.h"

#include <algorithm>
#include <cmath>

namespace {

// Glyphs below this many pixels high are a blur on a small window.
constexpr float smallestTextPixels = 14.0f;
const glm::vec3 dimColour(0.72f, 0.68f, 0.6f);
const glm::vec3 brightColour(1.0f, 0.85f, 0.45f);

} // namespace

float readableTextScale(float width, float height) {
    const float pixels = static_cast<float>(standardFacePixels);
    return std::max(0.55f * uiScale(width, height) * 2.0f, smallestTextPixels / pixels);
}

TextRows textRows(float width, float height, std::size_t rows, std::size_t chosen, float top, float bottom) {
    TextRows layout;
    layout.scale = readableTextScale(width, height);
    layout.rowHeight = static_cast<float>(standardFacePixels) * layout.scale * 1.25f;
    layout.x = width * 0.12f;
    const float room = std::max(height - top - bottom, layout.rowHeight);
    layout.visible =
        std::min(rows, static_cast<std::size_t>(std::max(1.0f, std::floor(room / layout.rowHeight))));
    if (chosen >= layout.visible) {
        layout.first = std::min(chosen + 1 - layout.visible, rows - layout.visible);
    }
    layout.topBaseline = height - top - layout.rowHeight * 0.8f;
    return layout;
}

std::size_t textRowAt(const TextRows& layout, std::size_t rows, double cursorX, double cursorY, float width) {
    if (cursorX < layout.x * 0.5f || cursorX > width) {
        return rows;
    }
    for (std::size_t i = 0; i < layout.visible; ++i) {
        const float baseline = layout.topBaseline - static_cast<float>(i) * layout.rowHeight;
        // From a little below the baseline (descenders) to the top of the row.
        const float bottom = baseline - layout.rowHeight * 0.25f;
        if (cursorY >= bottom && cursorY < bottom + layout.rowHeight) {
            return layout.first + i;
        }
    }
    return rows;
}

void drawTextLine(Text& text, const std::shared_ptr<Shader>& shader, const std::string& line, float x,
                  float y, float scale, bool bright, float width, float height) {
    const OverlayState overlay;
    text.renderText(shader, line, x, y, scale, bright ? brightColour : dimColour, static_cast<int>(height),
                    static_cast<int>(width));
}

void drawTextRows(Text& text, const std::shared_ptr<Shader>& shader, const TextRows& layout,
                  const std::string* texts, std::size_t chosen, float width, float height) {
    const OverlayState overlay;
    for (std::size_t i = 0; i < layout.visible; ++i) {
        const std::size_t row = layout.first + i;
        const bool isChosen = row == chosen;
        const float y = layout.topBaseline - static_cast<float>(i) * layout.rowHeight;
        if (isChosen) {
            text.renderText(shader, ">", layout.x - layout.rowHeight * 0.6f, y, layout.scale, brightColour,
                            static_cast<int>(height), static_cast<int>(width));
        }
        text.renderText(shader, texts[row], layout.x, y, layout.scale, isChosen ? brightColour : dimColour,
                        static_cast<int>(height), static_cast<int>(width));
    }
}
