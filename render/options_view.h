#pragma once

#include "render/ui_layout.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class Shader;
class Text;

// Where the Options screen's lines go in a window: pure arithmetic on render/ui_layout, so drawing
// and clicks agree. Text keeps the readable floor; rows that do not fit scroll.
struct OptionsLayout {
    UiSize ui;
    PlacedText heading;
    TextRows rows;
    float messageY = 0.0f; // baseline of the line under the rows
    // A window change waiting for its answer: the question and its two buttons, alone on the screen.
    PlacedText question;
    PlacedText keep;
    PlacedText revert;
};

inline constexpr const char* optionsHeading = "Options - arrows choose and change, Enter, Escape: back";
inline constexpr const char* keepLabel = "Keep";
inline constexpr const char* revertLabel = "Revert";
// Design size of the Options screen's text (at 2600 x 1600), in the standard face.
inline constexpr float optionsTextScale = 0.8f;

// `rowTexts` are the `rows` rows' texts; `question` is the confirmation's line ("" when there is none:
// it still has its place). A text size above 1 gives way, down to 1, until the widest line fits the
// window's width; the floor never does.
OptionsLayout optionsLayout(const FaceMetrics& metrics, float width, float height, float textScale,
                            const std::string* rowTexts, std::size_t rows, std::size_t chosen,
                            std::string_view question);

// The Options button of the title and the pause screen: top right, clear of their own buttons.
PlacedText optionsButton(const FaceMetrics& metrics, float width, float height, float textScale,
                         std::string_view label);
// The title's best escapes `texts` in the top right corner, under `under` (the Options button), where
// the title's heading leaves room: the first rows up to the first that would run into one of the
// `avoidCount` boxes `avoid` (the title's own lines); visible may be below count.
TextRows bestEscapeRows(const FaceMetrics& metrics, float width, float height, float textScale,
                        const std::string* texts, std::size_t count, const TextBox& under,
                        const TextBox* avoid, std::size_t avoidCount);

// Draws rows texts[layout.first ..] of the layout, the chosen one brighter with a marker, into the
// bound framebuffer.
void drawTextRows(Text& text, const std::shared_ptr<Shader>& shader, const TextRows& layout,
                  const std::string* texts, std::size_t chosen, float width, float height);
// One line at its place, bright or dim.
void drawTextLine(Text& text, const std::shared_ptr<Shader>& shader, std::string_view line,
                  const PlacedText& place, bool bright, float width, float height);
