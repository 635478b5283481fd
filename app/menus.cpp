#include "app/menus.h"

#include "app/app.h"
#include "app/cave_switch.h"
#include "app/input.h"
#include "app/options_flow.h"
#include "app/pointer.h"
#include "render/options_view.h"

#include <GLFW/glfw3.h>

namespace {

float currentTextScale(const App& app) {
    return app.renderer->menuScreens()->getTextScale();
}

// Top right: clear of the screens' own buttons at any window size, so a click meant for them never
// opens Options.
PlacedText optionsButtonPlace(const App& app) {
    return optionsButton(app.renderer->standardFaceMetrics(), static_cast<float>(app.windowWidth),
                         static_cast<float>(app.windowHeight), currentTextScale(app), app.optionsLabel);
}

OptionsLayout currentOptionsLayout(const App& app) {
    return optionsLayout(app.renderer->standardFaceMetrics(), static_cast<float>(app.windowWidth),
                         static_cast<float>(app.windowHeight), currentTextScale(app), &app.options.rowText(0),
                         OptionsScreen::rowCount, app.options.chosen(), app.options.confirmText());
}

// A click on the Options screen, or on the Options button of the title or the pause screen.
bool optionsClick(App& app, GLFWwindow* window) {
    const GameState state = app.sessionState.gameState;
    if ((state != GameState::Title && state != GameState::Paused) || app.harness.attract.playing()) {
        return false;
    }
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    x *= toPixels.x;
    y = app.windowHeight - y * toPixels.y;
    if (app.options.isOpen()) {
        const OptionsLayout layout = currentOptionsLayout(app);
        if (app.options.confirming()) {
            for (const PlacedText* button : {&layout.keep, &layout.revert}) {
                const TextBox& box = button->box;
                if (insideButton(x, y, box.x, box.y, box.width, box.height)) {
                    app.options.answer(button == &layout.keep);
                }
            }
            return true;
        }
        app.options.click(
            textRowAt(layout.rows, OptionsScreen::rowCount, x, y, static_cast<float>(app.windowWidth)));
        return true;
    }
    const TextBox box = optionsButtonPlace(app).box;
    if (insideButton(x, y, box.x, box.y, box.width, box.height)) {
        openOptions(app);
        return true;
    }
    return false;
}

} // namespace

void pressScreenAction(ScreenAction action, InputState& input) {
    switch (action) {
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
}

void applyScreenClick(const MenuScreens& screens, GameState state, double cursorX, double cursorY,
                      float width, float height, InputState& input) {
    const ScreenLayout layout = screens.layoutFor(state, width, height);
    const ScreenLine* button = screens.hoveredButton(layout, cursorX, cursorY);
    if (button != nullptr) {
        pressScreenAction(button->action, input);
    }
}

void screenClick(GLFWwindow* window, int button, int action, const ScreenClickTarget& target) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) {
        return;
    }
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    // The cursor comes in window units, the screens are laid out in framebuffer pixels: they differ
    // on HiDPI screens.
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    target.input.cursorX = x * toPixels.x;
    // Flip with the height the frames have been drawn at, before this click re-reads it.
    target.input.cursorY = target.windowHeight - y * toPixels.y;
    if (!target.screens) {
        return;
    }
    glfwGetFramebufferSize(window, &target.windowWidth, &target.windowHeight);
    applyScreenClick(*target.screens, target.state, target.input.cursorX, target.input.cursorY,
                     static_cast<float>(target.windowWidth), static_cast<float>(target.windowHeight),
                     target.input);
}

bool inMenu(const App& app) {
    const GameState state = app.sessionState.gameState;
    return (state == GameState::Title || state == GameState::Paused || state == GameState::Won ||
            state == GameState::Lost) &&
           !app.harness.attract.playing();
}

void serveMenuMove(App& app, MenuMove move) {
    if (move == MenuMove::None || !inMenu(app)) {
        return;
    }
    if (app.options.isOpen()) {
        app.options.move(move);
        return;
    }
    const GameState state = app.sessionState.gameState;
    const MenuScreens* screens = app.renderer->menuScreens();
    const bool hasOptions = state == GameState::Title || state == GameState::Paused;
    if (app.menuFocus.move(state,
                           screens->layoutFor(state, static_cast<float>(app.windowWidth),
                                              static_cast<float>(app.windowHeight)),
                           move, app.inputState, hasOptions ? 1 : 0) == MenuFocus::extraPressed) {
        openOptions(app);
    }
}

bool menuKey(App& app, int key, int action, int modifiers) {
    if (app.options.key(key, action)) {
        app.harness.attract.noteActivity();
        app.idle.wake();
        return true;
    }
    if (action != GLFW_PRESS && action != GLFW_REPEAT) {
        return false;
    }
    if (!inMenu(app)) {
        return false;
    }
    MenuMove move = MenuMove::None;
    switch (key) {
    case GLFW_KEY_UP:
        move = MenuMove::Up;
        break;
    case GLFW_KEY_DOWN:
        move = MenuMove::Down;
        break;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
        if ((modifiers & GLFW_MOD_ALT) != 0 || action != GLFW_PRESS) {
            return false;
        }
        move = MenuMove::Accept;
        break;
    default:
        return false;
    }
    serveMenuMove(app, move);
    app.idle.wake();
    return true;
}

void menuMouseButton(GLFWwindow* window, int button, int action, int modifiers) {
    App& app = appOf(window);
    app.idle.wake();
    const bool press = button == GLFW_MOUSE_BUTTON_LEFT && action == GLFW_PRESS;
    if (action == GLFW_PRESS && !app.harness.attract.playing() && caveButtonClick(app, window, button)) {
        return;
    }
    if (press && !app.harness.attract.playing() && optionsClick(app, window)) {
        app.idle.wake();
        return;
    }
    if (!press || app.harness.attract.passClick()) {
        mouseButtonCallback(window, button, action, modifiers);
    }
}

void drawOptionsButton(App& app) {
    app.renderer->drawUiLine(app.optionsLabel, optionsButtonPlace(app), app.menuFocus.onExtra(),
                             app.windowWidth, app.windowHeight);
}

void drawTitleExtras(App& app) {
    drawOptionsButton(app);
    const float width = static_cast<float>(app.windowWidth);
    const float height = static_cast<float>(app.windowHeight);
    const auto& bestLines = app.records.bestLines;
    std::size_t count = 0;
    while (count < bestLines.size() && !bestLines[count].empty()) {
        ++count;
    }
    const ScreenLayout title = app.renderer->menuScreens()->titleScreenLayout(width, height);
    std::array<TextBox, 6> avoid{};
    for (std::size_t i = 0; i < title.count; ++i) {
        avoid[i] = title.lines[i].box;
    }
    const TextRows rows =
        bestEscapeRows(app.renderer->standardFaceMetrics(), width, height, currentTextScale(app),
                       bestLines.data(), count, optionsButtonPlace(app).box, avoid.data(), title.count);
    app.renderer->drawUiRows(rows, bestLines.data(), bestLines.size(), app.windowWidth, app.windowHeight);
}

void drawOptionsScreen(App& app, bool clear) {
    Renderer& renderer = *app.renderer;
    const int width = app.windowWidth;
    const int height = app.windowHeight;
    if (clear) {
        renderer.clearWindow(width, height);
    }
    const OptionsLayout layout = currentOptionsLayout(app);
    renderer.drawUiLine(optionsHeading, layout.heading, true, width, height);
    if (app.options.confirming()) {
        const bool keep = app.options.keepFocused();
        renderer.drawUiLine(app.options.confirmText(), layout.question, true, width, height);
        renderer.drawUiLine(keepLabel, layout.keep, keep, width, height);
        renderer.drawUiLine(revertLabel, layout.revert, !keep, width, height);
        return;
    }
    renderer.drawUiRows(layout.rows, &app.options.rowText(0), app.options.chosen(), width, height);
    if (!app.options.message().empty()) {
        PlacedText line = layout.heading;
        line.x = layout.rows.x;
        line.y = layout.messageY;
        line.scale = layout.rows.scale;
        renderer.drawUiLine(app.options.message(), line, true, width, height);
    }
}

void drawWonLine(App& app) {
    const std::string& wonLine = app.records.wonLine;
    if (app.sessionState.gameState != GameState::Won || wonLine.empty()) {
        return;
    }
    const float width = static_cast<float>(app.windowWidth);
    const float height = static_cast<float>(app.windowHeight);
    const UiSize ui = readableUiSize(width, height, currentTextScale(app));
    const PlacedText line = cornerText(app.renderer->standardFaceMetrics(), wonLine, optionsTextScale, ui,
                                       false, width * 0.03f, height * 0.04f);
    app.renderer->drawUiLine(wonLine, line, true, app.windowWidth, app.windowHeight);
}
