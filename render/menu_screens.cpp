#include "render/menu_screens.h"

#include "render/hud.h"
#include "render/text.h"

#include <utility>

bool insideButton(double cursorX, double cursorY, float x, float y, float width, float height) {
    const float right = x + width;
    const float top = y + height;
    return x <= cursorX && cursorX <= right && y <= cursorY && cursorY <= top;
}

MenuScreens::MenuScreens(std::shared_ptr<Text> titleText, std::shared_ptr<Text> startText,
                         std::shared_ptr<Text> menuText, std::shared_ptr<Text> quitText)
    : titleText(std::move(titleText)), startText(std::move(startText)), menuText(std::move(menuText)),
      quitText(std::move(quitText)) {}

TitleButtonPositions MenuScreens::getTitleButtonPositions(float width, float height) const {
    TitleButtonPositions positions;
    positions.x = width * 0.5f - buttonWidth * 0.5f + 10.0f;
    positions.startY = height * 0.25f * 0.5f - 10.0f;
    positions.quitY = (positions.startY + buttonHeight + buttonGap) * 0.5f - 10.0f;
    return positions;
}

EndButtonPosition MenuScreens::getEndButtonPosition(float width, float height) const {
    const TitleButtonPositions title = getTitleButtonPositions(width, height);
    return {title.x, title.quitY};
}

ScreenLayout MenuScreens::titleScreenLayout(float width, float height) const {
    const TitleButtonPositions buttons = getTitleButtonPositions(width, height);
    ScreenLayout layout;
    layout.lines = {{{"Tobolt Pellix", ScreenFace::Title, width * 0.5f - 500.0f, height - 300.0f, 1.75f},
                     {"Orrindel", ScreenFace::Title, width * 0.5f - 400.0f, height - 400.0f, 1.0f},
                     {"Start Game", ScreenFace::Start, buttons.x, buttons.startY, 1.0f},
                     {"Quit", ScreenFace::Quit, buttons.x, buttons.quitY, 1.0f}}};
    layout.count = 4;
    return layout;
}

ScreenLayout MenuScreens::wonScreenLayout(float width, float height) const {
    const EndButtonPosition button = getEndButtonPosition(width, height);
    ScreenLayout layout;
    layout.lines[0] = {"Congratulations!", ScreenFace::Title, width * 0.5f - 300.0f, height - 200.0f, 1.5f};
    layout.lines[1] = {"You made it out!", ScreenFace::Title, width * 0.5f - 200.0f, height - 300.0f, 0.75f};
    layout.lines[2] = {"Menu", ScreenFace::Menu, button.x, button.menuY, 1.0f};
    layout.count = 3;
    return layout;
}

ScreenLayout MenuScreens::lostScreenLayout(float width, float height) const {
    const EndButtonPosition button = getEndButtonPosition(width, height);
    ScreenLayout layout;
    layout.lines[0] = {"Game Over", ScreenFace::Title, width * 0.5f - 300.0f, height - 200.0f, 1.5f};
    layout.lines[1] = {"..time has run out", ScreenFace::Title, width * 0.5f - 200.0f, height - 300.0f,
                       0.75f};
    layout.lines[2] = {"Menu", ScreenFace::Menu, button.x, button.menuY, 1.0f};
    layout.count = 3;
    return layout;
}

void MenuScreens::drawTitleScreen(std::shared_ptr<Shader> shader, float width, float height) {
    drawLayout(titleScreenLayout(width, height), shader, width, height);
}

void MenuScreens::drawWonScreen(std::shared_ptr<Shader> shader, float width, float height) {
    drawLayout(wonScreenLayout(width, height), shader, width, height);
}

void MenuScreens::drawLostScreen(std::shared_ptr<Shader> shader, float width, float height) {
    drawLayout(lostScreenLayout(width, height), shader, width, height);
}

void MenuScreens::applyClick(GameState state, double cursorX, double cursorY, float width, float height,
                             InputState& input) const {
    switch (state) {
    case GameState::Title: {
        const TitleButtonPositions buttons = getTitleButtonPositions(width, height);
        if (insideButton(cursorX, cursorY, buttons.x, buttons.startY, buttonWidth, buttonHeight)) {
            input.startClicked = true;
        } else if (insideButton(cursorX, cursorY, buttons.x, buttons.quitY, buttonWidth, buttonHeight)) {
            input.quitClicked = true;
        }
        break;
    }
    case GameState::Won:
    case GameState::Lost: {
        const EndButtonPosition button = getEndButtonPosition(width, height);
        if (insideButton(cursorX, cursorY, button.x, button.menuY, buttonWidth, buttonHeight)) {
            input.backClicked = true;
        }
        break;
    }
    default:
        break;
    }
}

void MenuScreens::drawLayout(const ScreenLayout& layout, const std::shared_ptr<Shader>& shader, float width,
                             float height) {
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
