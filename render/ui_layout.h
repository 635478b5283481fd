#pragma once

#include "render/text_metrics.h"

#include <cstddef>
#include <string_view>

// How big the screens' and the HUD's texts are and where they go, for any window: pure arithmetic
// on the window size, the player's text size and the faces' metrics, shared by the drawing, the
// mouse hit tests and any screen built on top of them.
//
// The layout is designed for 2600 x 1600 and shrinks with the window by one scale (uiScale). Text
// alone has a floor: no text is drawn with capitals below minCapHeight pixels (times the player's
// text_scale when that is above 1) while the layout still fits the window. Where it does not, the
// floor and the player's scale give way in steps until it fits.

constexpr float referenceWidth = 2600.0f;
constexpr float referenceHeight = 1600.0f;
constexpr float minCapHeight = 14.0f;

// The player's text_scale: every text's size times this, 1 at the designed size.
constexpr float minTextScale = 0.75f;
constexpr float maxTextScale = 2.0f;
constexpr float defaultTextScale = 1.0f;

// 1 at the default 2600 x 1600 window; the largest that keeps that whole layout inside the window.
float uiScale(float windowWidth, float windowHeight);

// The height of the face's capitals at scale 1: the reach of 'H' above the baseline.
float capHeight(const FaceMetrics& metrics);

struct UiSize {
    float width = referenceWidth;
    float height = referenceHeight;
    float layout = 1.0f;    // uiScale: places every line, sizes the minimap and the gaps
    float textScale = 1.0f; // the player's text_scale, as far as the window lets it
    float capFloor = 0.0f;  // the smallest cap height a text is drawn at, pixels

    // The renderText scale of a line designed at `designScale` (at 2600 x 1600) in a face whose
    // capitals are `faceCapHeight` pixels at scale 1.
    float textSize(float designScale, float faceCapHeight) const;
    // Space kept between stacked lines and around bands.
    float gap() const;
};

// How far the text size gives way: step 0 is what the player asked for, the last step the bare
// layout scale (which always fits, as the 2600 x 1600 layout does).
constexpr int uiYieldSteps = 8;
UiSize yieldedUiSize(float windowWidth, float windowHeight, float textScale, int step);

// The first size, from what the player asked for downwards, at which fits(UiSize) holds.
template <class Fits> UiSize fitUiSize(float windowWidth, float windowHeight, float textScale, Fits&& fits) {
    for (int step = 0; step < uiYieldSteps; ++step) {
        const UiSize ui = yieldedUiSize(windowWidth, windowHeight, textScale, step);
        if (fits(ui)) {
            return ui;
        }
    }
    return yieldedUiSize(windowWidth, windowHeight, textScale, uiYieldSteps);
}

// Which part of a designed line stays where the design puts it when the text is drawn bigger.
enum class KeepX { Left, Centre };
enum class KeepY { Baseline, Top };

struct PlacedText {
    float x = 0.0f; // pen on the baseline, window pixels from the bottom-left corner
    float y = 0.0f;
    float scale = 1.0f;
    TextBox box;
};

// A line designed with its pen at (designX, designY) at 2600 x 1600 scaled to this window (the
// caller applies ui.layout to the design) and scale designScale, drawn at the size `ui` gives it.
// Kept inside the window's width.
PlacedText placeText(const FaceMetrics& metrics, std::string_view text, float designX, float designY,
                     float designScale, const UiSize& ui, KeepX keepX, KeepY keepY);

// The same line moved to `x`, `y`.
PlacedText movedText(const FaceMetrics& metrics, std::string_view text, const PlacedText& line, float x,
                     float y);

// Moves `line` up until its box clears `below` by the gap (it never moves down).
void keepAbove(const FaceMetrics& metrics, std::string_view text, PlacedText& line, const TextBox& below,
               const UiSize& ui);
// Moves `line` down until its box clears `above` by the gap (it never moves up).
void keepBelow(const FaceMetrics& metrics, std::string_view text, PlacedText& line, const TextBox& above,
               const UiSize& ui);

// Every box inside the window and no two overlapping.
bool boxesFit(const TextBox* boxes, std::size_t count, float windowWidth, float windowHeight);

// The dark band drawn behind a prompt or message: the text's box with room around it.
TextBox bandBox(const TextBox& text, const UiSize& ui);

// The size a screen's own extra lines (the Options screen, its button, the title's best escapes)
// are drawn at: the player's text_scale with the floor kept whole. Rows that do not fit scroll or
// stay hidden rather than shrink.
UiSize readableUiSize(float windowWidth, float windowHeight, float textScale);

// A column of rows in one face: the rows keep the size `ui` gives a line designed at `designScale`,
// from `top` pixels below the window's top down to `bottom` pixels above its bottom, scrolled so
// that row `chosen` shows.
struct TextRows {
    float x = 0.0f;
    float topBaseline = 0.0f; // baseline of the first visible row, from the bottom edge
    float rowHeight = 0.0f;
    float scale = 1.0f;
    std::size_t first = 0;   // first visible row
    std::size_t visible = 0; // rows shown
};
TextRows textRows(const FaceMetrics& metrics, const UiSize& ui, float designScale, std::size_t rows,
                  std::size_t chosen, float x, float top, float bottom);
// The row under a bottom-up cursor (from the rows' left edge to the window's right), or `rows` for none.
std::size_t textRowAt(const TextRows& layout, std::size_t rows, double cursorX, double cursorY, float width);
// The box of visible row `i` (0 = the first visible) holding `text`.
TextBox textRowBox(const FaceMetrics& metrics, const TextRows& layout, std::size_t i, std::string_view text);

// A line of `text` in a top corner: its top `top` pixels below the window's top, its left edge (or,
// with fromRight, its right edge) `inset` pixels from the window's side.
PlacedText cornerText(const FaceMetrics& metrics, std::string_view text, float designScale, const UiSize& ui,
                      bool fromRight, float inset, float top);
