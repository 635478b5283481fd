#pragma once

#include "world/session.h"

#include <array>
#include <cstddef>
#include <memory>

class Shader;
class Text;

struct TitleButtonPositions {
    float x = 0.0f;      // left edge shared by both buttons
    float startY = 0.0f; // bottom edge (and label baseline) of "Start Game"
    float quitY = 0.0f;  // bottom edge of "Quit"
};

struct EndButtonPosition {
    float x = 0.0f;
    float menuY = 0.0f;
};

// Which of the screens' own Text objects draws a line.
enum class ScreenFace { Title, Start, Menu, Quit };

struct ScreenLine {
    const char* text = "";
    ScreenFace face = ScreenFace::Title;
    float x = 0.0f; // pen on the baseline, window pixels from the bottom-left corner
    float y = 0.0f;
    float scale = 1.0f;
};

// The lines of one screen in drawing order.
struct ScreenLayout {
    std::array<ScreenLine, 4> lines{};
    std::size_t count = 0;
};

// Whether a bottom-up cursor lies in a button's rectangle. Both edges count as inside; the far
// edges are summed in float, as the layout is, before comparing with the double cursor.
bool insideButton(double cursorX, double cursorY, float x, float y, float width, float height);

// The title, won and lost screens with their text buttons. The layout is pure arithmetic on the
// window size, so the drawing and the mouse hit tests always agree.
class MenuScreens {
public:
    MenuScreens(std::shared_ptr<Text> titleText, std::shared_ptr<Text> startText,
                std::shared_ptr<Text> menuText, std::shared_ptr<Text> quitText);

    MenuScreens(const MenuScreens&) = delete;
    MenuScreens& operator=(const MenuScreens&) = delete;

    float getButtonWidth() const { return buttonWidth; }
    float getButtonHeight() const { return buttonHeight; }
    TitleButtonPositions getTitleButtonPositions(float width, float height) const;
    EndButtonPosition getEndButtonPosition(float width, float height) const;

    ScreenLayout titleScreenLayout(float width, float height) const;
    ScreenLayout wonScreenLayout(float width, float height) const;
    ScreenLayout lostScreenLayout(float width, float height) const;

    // Into the framebuffer that is bound; the caller clears it first.
    void drawTitleScreen(std::shared_ptr<Shader> shader, float width, float height);
    void drawWonScreen(std::shared_ptr<Shader> shader, float width, float height);
    void drawLostScreen(std::shared_ptr<Shader> shader, float width, float height);

    // The hit tests of one left press in the given state, cursor counted from the bottom edge.
    // Sets at most one click flag; Start wins where the title buttons overlap.
    void applyClick(GameState state, double cursorX, double cursorY, float width, float height,
                    InputState& input) const;

private:
    void drawLayout(const ScreenLayout& layout, const std::shared_ptr<Shader>& shader, float width,
                    float height);
    const std::shared_ptr<Text>& textFor(ScreenFace face) const;

    float buttonWidth = 200.0f;
    float buttonHeight = 50.0f;
    float buttonGap = 20.0f;
    std::shared_ptr<Text> titleText;
    std::shared_ptr<Text> startText;
    std::shared_ptr<Text> menuText;
    std::shared_ptr<Text> quitText;
};
