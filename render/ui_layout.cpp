/*
 * Turns a window size and a text scale into a UiSize, and that into pen positions, boxes and rows.
 * Every placed line is measured again at its final pen and scale, so the box in a PlacedText
 * belongs to the values beside it. Placed lines can then be pushed apart with keepAbove and
 * keepBelow and judged with boxesFit. textRows does the arithmetic for a column once, and
 * textRowAt and textRowBox read the same TextRows, which keeps hit tests and boxes in step.
 */
#include "render/ui_layout.h"

#include <algorithm>
#include <cmath>

// The tighter side decides: 1300 x 1000 gives min(0.5, 0.625) = 0.5.
float uiScale(float width, float height) {
    return std::min(width / referenceWidth, height / referenceHeight);
}

float capHeight(const FaceMetrics& metrics) {
    const float h = metrics.glyphs['H'].top;
    // A face without an 'H' still gets a sensible floor.
    return h > 0.0f ? h : 1.0f;
}

// The floor is in pixels, so it is divided by the cap height to become a scale: a floor of 14 with
// capitals of 20 never goes below 0.7.
float UiSize::textSize(float designScale, float faceCapHeight) const {
    return std::max(designScale * layout * textScale, capFloor / std::max(faceCapHeight, 1.0f));
}

float UiSize::gap() const {
    return std::max(4.0f, 14.0f * layout);
}

// Only the part of the text scale above 1 yields. With textScale 2 and step 4, keep is 0.5, so the
// floor is 14 * 2 * 0.5 = 14 and the scale 1.5; at step 8 they are 0 and 1. A scale below 1 stays
// as asked, and out-of-range arguments are clamped.
UiSize yieldedUiSize(float width, float height, float textScale, int step) {
    const float t = std::clamp(textScale, minTextScale, maxTextScale);
    const float keep = 1.0f - static_cast<float>(std::clamp(step, 0, uiYieldSteps)) / uiYieldSteps;
    UiSize ui;
    ui.width = width;
    ui.height = height;
    ui.layout = uiScale(width, height);
    // A bigger text_scale raises the floor too: a player who asks for big text gets it in small
    // windows as well.
    ui.capFloor = minCapHeight * std::max(t, 1.0f) * keep;
    ui.textScale = t > 1.0f ? 1.0f + (t - 1.0f) * keep : t;
    return ui;
}

PlacedText placeText(const FaceMetrics& metrics, std::string_view text, float designX, float designY,
                     float designScale, const UiSize& ui, KeepX keepX, KeepY keepY) {
    const float scale = ui.textSize(designScale, capHeight(metrics));
    // Measured at the bare layout scale, this is the box the design intended; the difference from
    // the sized box is what the Keep options compensate for.
    const TextBox designed = measureText(metrics, text, designX, designY, designScale * ui.layout);
    const TextBox sized = measureText(metrics, text, designX, designY, scale);
    float x = designX;
    if (keepX == KeepX::Centre) {
        x += (designed.width - sized.width) * 0.5f;
    }
    // The outer maximum wins for a line wider than the window: it starts at 0 and runs off the
    // right side.
    x = std::max(0.0f, std::min(x, ui.width - sized.width));
    float y = designY;
    if (keepY == KeepY::Top) {
        // Both boxes were measured from the same baseline, so their tops differ only by the
        // growth, and lowering the pen by that much restores the designed top.
        y -= sized.top() - designed.top();
    }
    return {x, y, scale, measureText(metrics, text, x, y, scale)};
}

PlacedText movedText(const FaceMetrics& metrics, std::string_view text, const PlacedText& line, float x,
                     float y) {
    return {x, y, line.scale, measureText(metrics, text, x, y, line.scale)};
}

void keepAbove(const FaceMetrics& metrics, std::string_view text, PlacedText& line, const TextBox& below,
               const UiSize& ui) {
    const float lift = below.top() + ui.gap() - line.box.y;
    if (lift > 0.0f) {
        line = movedText(metrics, text, line, line.x, line.y + lift);
    }
}

void keepBelow(const FaceMetrics& metrics, std::string_view text, PlacedText& line, const TextBox& above,
               const UiSize& ui) {
    const float drop = line.box.top() - (above.y - ui.gap());
    if (drop > 0.0f) {
        line = movedText(metrics, text, line, line.x, line.y - drop);
    }
}

// Compares each pair once and stops at the first failure; a count of 0 fits.
bool boxesFit(const TextBox* boxes, std::size_t count, float width, float height) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!insideWindow(boxes[i], width, height)) {
            return false;
        }
        for (std::size_t j = i + 1; j < count; ++j) {
            if (overlaps(boxes[i], boxes[j])) {
                return false;
            }
        }
    }
    return true;
}

// A text 40 high gets 10 above and below, and at least 20 on either side.
TextBox bandBox(const TextBox& text, const UiSize& ui) {
    const float padY = std::max(2.0f, 0.25f * text.height);
    const float padX = std::max(ui.gap(), 2.0f * padY);
    return {text.x - padX, text.y - padY, text.width + 2.0f * padX, text.height + 2.0f * padY};
}

UiSize readableUiSize(float width, float height, float textScale) {
    return yieldedUiSize(width, height, textScale, 0);
}

TextRows textRows(const FaceMetrics& metrics, const UiSize& ui, float designScale, std::size_t rows,
                  std::size_t chosen, float x, float top, float bottom) {
    TextRows layout;
    layout.scale = ui.textSize(designScale, capHeight(metrics));
    // Room for the capitals, the descenders and a gap: twice the cap height.
    layout.rowHeight = capHeight(metrics) * layout.scale * 2.0f;
    layout.x = x;
    // Never less than one row, so a window too small for the margins still shows one.
    const float room = std::max(ui.height - top - bottom, layout.rowHeight);
    layout.visible =
        std::min(rows, static_cast<std::size_t>(std::max(1.0f, std::floor(room / layout.rowHeight))));
    // The least scroll that shows the chosen row at the bottom: 10 rows, 4 visible, chosen 6 gives
    // first = 3, showing 3 to 6. The second limit keeps the last page full even for a chosen index
    // past the end.
    if (chosen >= layout.visible && rows > 0) {
        layout.first = std::min(chosen + 1 - layout.visible, rows - layout.visible);
    }
    layout.topBaseline = ui.height - top - capHeight(metrics) * layout.scale * 1.4f;
    return layout;
}

std::size_t textRowAt(const TextRows& layout, std::size_t rows, double cursorX, double cursorY, float width) {
    if (cursorX < layout.x - layout.rowHeight || cursorX > width) {
        return rows;
    }
    // The ranges are half open, so adjoining rows never both claim a cursor. With a row height of
    // 40 and a baseline at 500, the row takes 490 up to but not including 530, and the next takes
    // 450 to 490.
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

TextBox textRowBox(const FaceMetrics& metrics, const TextRows& layout, std::size_t i, std::string_view text) {
    return measureText(metrics, text, layout.x, layout.topBaseline - static_cast<float>(i) * layout.rowHeight,
                       layout.scale);
}

PlacedText cornerText(const FaceMetrics& metrics, std::string_view text, float designScale, const UiSize& ui,
                      bool fromRight, float inset, float top) {
    const float scale = ui.textSize(designScale, capHeight(metrics));
    // With the pen at (0, 0), the box's top is the reach above the baseline, which is what has to
    // be taken off to place the line by its top.
    const TextBox sized = measureText(metrics, text, 0.0f, 0.0f, scale);
    const float x = fromRight ? ui.width - inset - sized.width : inset;
    const float y = ui.height - top - sized.top();
    return movedText(metrics, text, {x, y, scale, sized}, std::max(0.0f, x), y);
}
