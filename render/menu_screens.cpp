#include "render/menu_screens.h"

#include "render/hud.h"
#include "render/overlay_state.h"
#include "render/text.h"

#include <algorithm>
#include <utility>

namespace {

constexpr float referenceWidth = 2600.0f;
constexpr float referenceHeight = 1600.0f;

// Button labels start 90 pixels (at scale 1) left of the middle; Start and Resume sit above Quit
// and Menu.
constexpr float buttonLeftOfMiddle = 90.0f;
constexpr float upperButtonY = 190.0f;
constexpr float lowerButtonY = 120.0f;

} // namespace

float uiScale(float width, float height) {
    return std::min(width / referenceWidth, height / referenceHeight);
}

bool insideButton(double cursorX, double cursorY, float x, float y, float width, float height) {
    const float right = x + width;
    const float top = y + height;
    return x <= cursorX && cursorX <= right && y <= cursorY && cursorY <= top;
}

const ScreenLine* findButton(const ScreenLayout& layout, ScreenAction action) {
    for (std::size_t i = 0; i < layout.count; ++i) {
        if (layout.lines[i].action == action) {
            return &layout.lines[i];
        }
    }
    return nullptr;
}

MenuScreens::MenuScreens(std::shared_ptr<Text> titleText, std::shared_ptr<Text> startText,
                         std::shared_ptr<Text> menuText, std::shared_ptr<Text> quitText,
                         const FaceMetrics& standard, const FaceMetrics& title)
    : titleText(std::move(titleText)), startText(std::move(startText)), menuText(std::move(menuText)),
      quitText(std::move(quitText)), standardMetrics(standard), titleMetrics(title) {}

ScreenLine MenuScreens::line(const char* text, ScreenFace face, float x, float y, float scale,
                             ScreenAction action) const {
    const FaceMetrics& metrics = face == ScreenFace::Title ? titleMetrics : standardMetrics;
    return {text, face, x, y, scale, action, measureText(metrics, text, x, y, scale)};
}

ScreenLayout MenuScreens::titleScreenLayout(float width, float height) const {
    const float s = uiScale(width, height);
    const float buttonX = width * 0.5f - buttonLeftOfMiddle * s;
    ScreenLayout layout;
    layout.lines = {
        {line("Tobolt Pellix", ScreenFace::Title, width * 0.5f - 500.0f * s, height - 300.0f * s, 1.75f * s),
         line("Orrindel", ScreenFace::Title, width * 0.5f - 400.0f * s, height - 400.0f * s, s),
         line("Start Game", ScreenFace::Start, buttonX, upperButtonY * s, s, ScreenAction::Start),
         line("Quit", ScreenFace::Quit, buttonX, lowerButtonY * s, s, ScreenAction::Quit)}};
    layout.count = 4;
    return layout;
}

ScreenLayout MenuScreens::wonScreenLayout(float width, float height) const {
    const float s = uiScale(width, height);
    ScreenLayout layout;
    layout.lines[0] =
        line("Congratulations!", ScreenFace::Title, width * 0.5f - 300.0f * s, height - 200.0f * s, 1.5f * s);
    layout.lines[1] = line("You made it out!", ScreenFace::Title, width * 0.5f - 200.0f * s,
                           height - 300.0f * s, 0.75f * s);
    layout.lines[2] = line("Menu", ScreenFace::Menu, width * 0.5f - buttonLeftOfMiddle * s, lowerButtonY * s,
                           s, ScreenAction::Back);
    layout.count = 3;
    return layout;
}

ScreenLayout MenuScreens::lostScreenLayout(float width, float height) const {
    ScreenLayout layout = wonScreenLayout(width, height);
    const float s = uiScale(width, height);
    layout.lines[0] =
        line("Game Over", ScreenFace::Title, width * 0.5f - 300.0f * s, height - 200.0f * s, 1.5f * s);
    layout.lines[1] = line("..time has run out", ScreenFace::Title, width * 0.5f - 200.0f * s,
                           height - 300.0f * s, 0.75f * s);
    return layout;
}

ScreenLayout MenuScreens::pausedScreenLayout(float width, float height) const {
    const float s = uiScale(width, height);
    const float buttonX = width * 0.5f - buttonLeftOfMiddle * s;
    const float headingScale = 1.5f * s;
    // Centred on the middle of the window.
    const float headingWidth = measureText(titleMetrics, "Paused", 0.0f, 0.0f, headingScale).width;
    ScreenLayout layout;
    layout.lines[0] = line("Paused", ScreenFace::Title, width * 0.5f - headingWidth * 0.5f,
                           height - 200.0f * s, headingScale);
    layout.lines[1] = line("Resume", ScreenFace::Start, buttonX, upperButtonY * s, s, ScreenAction::Start);
    layout.lines[2] = line("Menu", ScreenFace::Menu, buttonX, lowerButtonY * s, s, ScreenAction::Back);
    layout.count = 3;
    return layout;
}

ScreenLayout MenuScreens::layoutFor(GameState state, float width, float height) const {
    switch (state) {
    case GameState::Title:
        return titleScreenLayout(width, height);
    case GameState::Won:
        return wonScreenLayout(width, height);
    case GameState::Lost:
        return lostScreenLayout(width, height);
    case GameState::Paused:
        return pausedScreenLayout(width, height);
    case GameState::Playing:
    case GameState::Quit:
        break;
    }
    return {};
}

void MenuScreens::applyClick(GameState state, double cursorX, double cursorY, float width, float height,
                             InputState& input) const {
    const ScreenLayout layout = layoutFor(state, width, height);
    for (std::size_t i = 0; i < layout.count; ++i) {
        const ScreenLine& line = layout.lines[i];
        if (line.action == ScreenAction::None ||
            !insideButton(cursorX, cursorY, line.box.x, line.box.y, line.box.width, line.box.height)) {
            continue;
        }
        switch (line.action) {
        case ScreenAction::Start:
            input.startClicked = true;
            break;
        case ScreenAction::Quit:
            input.quitClicked = true;
            break;
        case ScreenAction::Back:
            input.backClicked = true;
            break;
        case ScreenAction::None:
            break;
        }
        return;
    }
}

void MenuScreens::drawScreen(GameState state, const std::shared_ptr<Shader>& shader, float width,
                             float height) {
    const ScreenLayout layout = layoutFor(state, width, height);
    const OverlayState overlay;
    const glm::vec3 white(1.0f, 1.0f, 1.0f);
    const int viewportWidth = truncateTowardZero(width);
    const int viewportHeight = truncateTowardZero(height);
    for (std::size_t i = 0; i < layout.count; ++i) {
        const ScreenLine& line = layout.lines[i];
        const std::shared_ptr<Text>& text = textFor(line.face);
        if (text) {
            text->renderText(shader, line.text, line.x, line.y, line.scale, white, viewportHeight,
                             viewportWidth);
        }
    }
}

const std::shared_ptr<Text>& MenuScreens::textFor(ScreenFace face) const {
    switch (face) {
    case ScreenFace::Start:
        return startText;
    case ScreenFace::Menu:
        return menuText;
    case ScreenFace::Quit:
        return quitText;
    case ScreenFace::Title:
    default:
        return titleText;
    }
}
