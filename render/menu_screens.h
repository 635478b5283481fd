#pragma once

#include "render/text_metrics.h"
#include "world/session.h"

#include <array>
#include <cstddef>
#include <memory>

class Shader;
class Text;

// The one UI scale: every screen and HUD element is placed and sized from it, 1 at the default
// 2600 x 1600 window, and the largest that keeps that whole layout inside the window.
float uiScale(float windowWidth, float windowHeight);

// Which of the screens' own Text objects draws a line.
enum class ScreenFace { Title, Start, Menu, Quit };

// What a click on a line does; None for lines that are no button.
enum class ScreenAction { None, Start, Quit, Back };

struct ScreenLine {
    const char* text = "";
    ScreenFace face = ScreenFace::Title;
    float x = 0.0f; // pen on the baseline, window pixels from the bottom-left corner
    float y = 0.0f;
    float scale = 1.0f;
    ScreenAction action = ScreenAction::None;
    TextBox box; // the drawn text; for a button also its hit area
};

// The lines of one screen in drawing order.
struct ScreenLayout {
    std::array<ScreenLine, 4> lines{};
    std::size_t count = 0;
};

// Whether a bottom-up cursor lies in a button's rectangle. Both edges count as inside; the far
// edges are summed in float, as the layout is, before comparing with the double cursor.
bool insideButton(double cursorX, double cursorY, float x, float y, float width, float height);

// The line of `layout` whose action is `action` (the first), or null.
const ScreenLine* findButton(const ScreenLayout& layout, ScreenAction action);
// The line points into the layout: a layout that is about to go cannot be asked.
const ScreenLine* findButton(ScreenLayout&& layout, ScreenAction action) = delete;

// The title, won, lost and pause screens with their text buttons. The layout is pure arithmetic on
// the window size and the faces' metrics, so the drawing and the mouse hit tests always agree.
class MenuScreens {
public:
    // The metrics are those of the standard face (buttons) and the title face (headings).
    MenuScreens(std::shared_ptr<Text> titleText, std::shared_ptr<Text> startText,
                std::shared_ptr<Text> menuText, std::shared_ptr<Text> quitText, const FaceMetrics& standard,
                const FaceMetrics& title);

    MenuScreens(const MenuScreens&) = delete;
    MenuScreens& operator=(const MenuScreens&) = delete;

    ScreenLayout titleScreenLayout(float width, float height) const;
    ScreenLayout wonScreenLayout(float width, float height) const;
    ScreenLayout lostScreenLayout(float width, float height) const;
    ScreenLayout pausedScreenLayout(float width, float height) const;
    // The screen of a state; empty for Playing and Quit.
    ScreenLayout layoutFor(GameState state, float width, float height) const;

    // Into the framebuffer that is bound; the caller clears it first (the pause screen draws over the
    // frozen picture).
    void drawScreen(GameState state, const std::shared_ptr<Shader>& shader, float width, float height);

    // The hit tests of one left press in the given state, cursor counted from the bottom edge.
    // Sets at most one click flag: the first button in drawing order that holds the cursor.
    void applyClick(GameState state, double cursorX, double cursorY, float width, float height,
                    InputState& input) const;

private:
    ScreenLine line(const char* text, ScreenFace face, float x, float y, float scale,
                    ScreenAction action = ScreenAction::None) const;
    const std::shared_ptr<Text>& textFor(ScreenFace face) const;

    std::shared_ptr<Text> titleText;
    std::shared_ptr<Text> startText;
    std::shared_ptr<Text> menuText;
    std::shared_ptr<Text> quitText;
    FaceMetrics standardMetrics;
    FaceMetrics titleMetrics;
};
