/*
 * Works out where the Options screen's lines, the Options button and the best-escape rows go, and
 * draws rows and single lines at the places found. The layout functions measure text and return
 * positions without drawing, so a caller can use one result for the picture and for clicks.
 * Drawing takes the texts again beside the layout: rows are looked up by index, so both calls need
 * the same texts in the same order. Each draw function holds its own OverlayState while it draws.
 */
#include "render/options_view.h"

#include "render/overlay_state.h"
#include "render/text.h"

#include <algorithm>
#include <cmath>

namespace {

const glm::vec3 dimColour(0.72f, 0.68f, 0.6f);
const glm::vec3 brightColour(1.0f, 0.85f, 0.45f);

// Margins of the design (2600 x 1600).
constexpr float sideMargin = 80.0f;
constexpr float topMargin = 40.0f;

} // namespace

OptionsLayout optionsLayout(const FaceMetrics& metrics, float width, float height, float textScale,
                            const std::string* rowTexts, std::size_t rows, std::size_t chosen,
                            std::string_view question) {
    OptionsLayout layout;
    // An empty question is measured and placed as this sample, so the text size already allows for
    // a line of that length before anything is asked.
    const std::string_view asked =
        question.empty() ? std::string_view("Keep this window size? Reverting in 10 s") : question;
    // Widths are taken at scale 1, so the loop below can multiply them by each candidate scale
    // instead of measuring again.
    float widest = std::max(measureText(metrics, optionsHeading, 0, 0, 1).width,
                            measureText(metrics, asked, 0, 0, 1).width);
    for (std::size_t i = 0; i < rows; ++i) {
        widest = std::max(widest, measureText(metrics, rowTexts[i], 0, 0, 1).width);
    }
    // This size stands when textScale is 1 or less, as the loop then does not run.
    UiSize ui = readableUiSize(width, height, textScale);
    for (float t = textScale; t > 1.0f; t -= 0.125f) {
        ui = readableUiSize(width, height, t);
        const float scale = ui.textSize(optionsTextScale, capHeight(metrics));
        // The widest line needs both side margins and 1.5 cap heights more, since the rows start
        // further in than the heading.
        if (widest * scale + 2.0f * sideMargin * ui.layout + 1.5f * capHeight(metrics) * scale <= width) {
            break;
        }
    }
    layout.ui = ui;
    const float s = ui.layout;
    layout.heading =
        cornerText(metrics, optionsHeading, optionsTextScale, ui, false, sideMargin * s, topMargin * s);
    // A one-row layout made just for its row height: the bottom strip and the indent of the real
    // rows are multiples of it and must be known first.
    const TextRows probe = textRows(metrics, ui, optionsTextScale, 1, 0, 0.0f, 0.0f, 0.0f);
    // Boxes count from the bottom edge, the rows' top margin from the top one. In a window 1600
    // high with the heading's box at y 1500, the rows start 100 pixels plus a gap down.
    const float top = height - layout.heading.box.y + ui.gap();
    // Room under the rows for one line (a refused key, the rebinding hint).
    const float bottom = probe.rowHeight * 1.5f;
    // The rows start a marker's width in from the heading.
    layout.rows = textRows(metrics, ui, optionsTextScale, rows, chosen,
                           layout.heading.x + probe.rowHeight * 0.8f, top, bottom);
    // Half a row above the window's bottom edge, inside the strip of 1.5 rows kept free.
    layout.messageY = probe.rowHeight * 0.5f;

    // Puts the text's pen at x and its baseline at y; nothing is centred yet. The callers need the
    // width at this scale first and then move the line.
    const auto centred = [&](std::string_view text, float x, float y) {
        PlacedText line = placeText(metrics, text, x, y, optionsTextScale, ui, KeepX::Left, KeepY::Baseline);
        return line;
    };
    PlacedText q = centred(asked, 0.0f, height * 0.55f);
    // A question 600 wide in a window of 1000 starts at 200; one wider than the window starts at
    // 0, so its beginning stays readable.
    layout.question = movedText(metrics, asked, q, std::max(0.0f, (width - q.box.width) * 0.5f), q.y);
    const float buttonsY = layout.question.box.y - ui.gap() - probe.rowHeight;
    PlacedText keep = centred(keepLabel, 0.0f, buttonsY);
    PlacedText revert = centred(revertLabel, 0.0f, buttonsY);
    // Half the space between the buttons. With width 1000, spread 40 and a Keep box 100 wide, Keep
    // starts at 360 and Revert at 540.
    const float spread = std::max(ui.gap() * 3.0f, probe.rowHeight);
    layout.keep = movedText(metrics, keepLabel, keep, width * 0.5f - spread - keep.box.width, buttonsY);
    layout.revert = movedText(metrics, revertLabel, revert, width * 0.5f + spread, buttonsY);
    return layout;
}

PlacedText optionsButton(const FaceMetrics& metrics, float width, float height, float textScale,
                         std::string_view label) {
    const UiSize ui = readableUiSize(width, height, textScale);
    return cornerText(metrics, label, optionsTextScale, ui, true, sideMargin * ui.layout,
                      topMargin * ui.layout);
}

// Lays the rows out at x 0 to learn their scale, moves them together to the right margin, then
// cuts the list at the first row without room.
TextRows bestEscapeRows(const FaceMetrics& metrics, float width, float height, float textScale,
                        const std::string* texts, std::size_t count, const TextBox& under,
                        const TextBox* avoid, std::size_t avoidCount) {
    const UiSize ui = readableUiSize(width, height, textScale);
    TextRows rows = textRows(metrics, ui, 0.6f, count, 0, 0.0f, height - under.y + ui.gap(), 0.0f);
    float widest = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        widest = std::max(widest, measureText(metrics, texts[i], 0.0f, 0.0f, rows.scale).width);
    }
    // The rows share one left edge, set so that the widest ends at the margin; it stops at 0 in a
    // narrow window.
    rows.x = std::max(0.0f, width - sideMargin * ui.layout - widest);
    // Rows that would run into the title's lines stay hidden, and those under them.
    std::size_t clear = 0;
    // If the third row hits a box, visible becomes 2, even when the fourth would be free. If the
    // first one does, it becomes 0 and drawTextRows draws nothing.
    for (; clear < rows.visible; ++clear) {
        const TextBox row = textRowBox(metrics, rows, clear, texts[clear]);
        if (!insideWindow(row, width, height) ||
            std::any_of(avoid, avoid + avoidCount, [&](const TextBox& box) { return overlaps(row, box); })) {
            break;
        }
    }
    rows.visible = clear;
    return rows;
}

void drawTextLine(Text& text, const std::shared_ptr<Shader>& shader, std::string_view line,
                  const PlacedText& place, bool bright, float width, float height) {
    // Has to be a named local: its destructor gives the GL state back when the function returns.
    const OverlayState overlay;
    text.renderText(shader, line, place.x, place.y, place.scale, bright ? brightColour : dimColour,
                    static_cast<int>(height), static_cast<int>(width));
}

void drawTextRows(Text& text, const std::shared_ptr<Shader>& shader, const TextRows& layout,
                  const std::string* texts, std::size_t chosen, float width, float height) {
    const OverlayState overlay;
    for (std::size_t i = 0; i < layout.visible; ++i) {
        // `chosen` counts in the whole list, not on the screen: with first 3, the row at i 2 is
        // text 5. A chosen row scrolled out of view gets no marker.
        const std::size_t row = layout.first + i;
        const bool isChosen = row == chosen;
        const float y = layout.topBaseline - static_cast<float>(i) * layout.rowHeight;
        if (isChosen) {
            // The marker sits 0.6 of a row to the left, within the 0.8 that optionsLayout indents
            // the rows by.
            text.renderText(shader, ">", layout.x - layout.rowHeight * 0.6f, y, layout.scale, brightColour,
                            static_cast<int>(height), static_cast<int>(width));
        }
        text.renderText(shader, texts[row], layout.x, y, layout.scale, isChosen ? brightColour : dimColour,
                        static_cast<int>(height), static_cast<int>(width));
    }
}
