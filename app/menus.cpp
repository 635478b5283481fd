/*
 * Turns pointer, mouse and key input on the menu screens into focus changes, input flags and
 * option changes, and draws the Options screen and the lines added to the title and the won
 * screen. Hit tests and drawing share the same placement helpers, so a click lands on what is
 * seen. menuMouseButton offers a click to the cave button, then to the Options handling, then to
 * the game's own callback; menuKey turns keys into moves for serveMenuMove. Hit tests work in
 * framebuffer pixels with y upwards, while the raw pointer comes in window units with y downwards.
 */
#include "app/menus.h"

#include "app/app.h"
#include "app/button_clicks.h"
#include "app/cave_switch.h"
#include "app/control_hints_text.h"
#include "app/demo_input.h"
#include "app/input.h"
#include "app/options_flow.h"
#include "app/pointer.h"
#include "render/options_view.h"

#include <GLFW/glfw3.h>

#include <cmath>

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

// The address of row 0 is used as the start of an array, so the `rowCount` row texts must lie next
// to each other in memory.
OptionsLayout currentOptionsLayout(const App& app) {
    return optionsLayout(app.renderer->standardFaceMetrics(), static_cast<float>(app.windowWidth),
                         static_cast<float>(app.windowHeight), currentTextScale(app), &app.options.rowText(0),
                         OptionsScreen::rowCount, app.options.chosen(), app.options.confirmText());
}

bool inside(const glm::dvec2& at, const TextBox& box) {
    return insideButton(at.x, at.y, box.x, box.y, box.width, box.height);
}

ScreenLayout currentScreenLayout(const App& app) {
    return app.renderer->menuScreens()->layoutFor(app.sessionState.gameState,
                                                  static_cast<float>(app.windowWidth),
                                                  static_cast<float>(app.windowHeight));
}

// The buttons a screen has beyond its layout's: the title's Options and cave buttons, the pause
// screen's Options button.
std::size_t extraButtons(GameState state) {
    // An extra button exists on a screen when its id is below this count, which is how
    // pointAtScreenButton tests for it.
    return state == GameState::Title ? 2 : state == GameState::Paused ? 1 : 0;
}

// The pointer came to `at` on a screen: the button there takes the focus; elsewhere the focus stays.
void pointAtScreenButton(App& app, const glm::dvec2& at) {
    const GameState state = app.sessionState.gameState;
    const ScreenLayout layout = currentScreenLayout(app);
    // Ends at the null that MenuFocus::button gives past the last button. Counting through that
    // function keeps the index in the order the focus uses.
    for (std::size_t button = 0;; ++button) {
        const ScreenLine* line = MenuFocus::button(layout, button);
        if (line == nullptr) {
            break;
        }
        if (inside(at, line->box)) {
            app.menuFocus.point(state, button);
            return;
        }
    }
    // Tested after the layout's own buttons, which therefore win where boxes overlap.
    if (extraButtons(state) > optionsExtra && inside(at, optionsButtonPlace(app).box)) {
        app.menuFocus.point(state, optionsExtra, true);
    } else if (extraButtons(state) > caveExtra && inside(at, caveButtonBox(app))) {
        app.menuFocus.point(state, caveExtra, true);
    }
}

// What a click on the Options screen at (x, y) reaches: a row by its drawn text (the row's height
// high), or the < and > beside the chosen row's value; `direction` -1 lowers the value.
struct OptionsHit {
    // One past the last row stands for a miss; callers compare with `rowCount` before they use it.
    std::size_t row = OptionsScreen::rowCount;
    int direction = 1;
};

// The < and > after the value of visible row `i` ("Brightness   1.0   <  >"), its text in `box`: clear
// of the chosen row's marker at the left.
std::array<PlacedText, 2> optionArrows(const App& app, const OptionsLayout& layout, std::size_t i,
                                       const TextBox& box) {
    const FaceMetrics& metrics = app.renderer->standardFaceMetrics();
    const TextRows& rows = layout.rows;
    // Rows run downwards while y grows upwards: with a top baseline of 500 and rows 40 high,
    // visible row 2 sits at 420.
    const float baseline = rows.topBaseline - static_cast<float>(i) * rows.rowHeight;
    const float gap = rows.rowHeight * 0.5f;
    const float lowerWidth = measureText(metrics, "<", 0.0f, 0.0f, rows.scale).width;
    std::array<PlacedText, 2> arrows;
    arrows[0].x = box.right() + gap;
    arrows[1].x = arrows[0].x + lowerWidth + gap;
    for (std::size_t k = 0; k < 2; ++k) {
        arrows[k].y = baseline;
        arrows[k].scale = rows.scale;
        arrows[k].box = measureText(metrics, k == 0 ? "<" : ">", arrows[k].x, baseline, rows.scale);
        // As easy to hit as a row is high.
        arrows[k].box.x -= gap * 0.25f;
        // Widens the box by a quarter gap on each side. With a gap of 20 it starts 5 pixels
        // earlier and is 10 wider, which still leaves space between the two arrows.
        arrows[k].box.width += gap * 0.5f;
        // The same band that optionsHitAt gives a row's text. For a baseline of 420 and rows 40
        // high it spans 410 to 450, where the next row up begins, so neighbouring rows meet
        // without overlapping.
        arrows[k].box.y = baseline - rows.rowHeight * 0.25f;
        arrows[k].box.height = rows.rowHeight;
    }
    return arrows;
}

OptionsHit optionsHitAt(const App& app, const OptionsLayout& layout, double x, double y) {
    const FaceMetrics& metrics = app.renderer->standardFaceMetrics();
    const TextRows& rows = layout.rows;
    for (std::size_t i = 0; i < rows.visible; ++i) {
        // `i` counts from the top visible row and serves for positions; `row` is the index in the
        // whole list and serves for texts and results.
        const std::size_t row = rows.first + i;
        const TextBox text = textRowBox(metrics, rows, i, app.options.rowText(row));
        // The chosen row's arrows first: their hit areas reach a little into its text.
        if (row == app.options.chosen() && OptionsScreen::hasValue(row)) {
            const std::array<PlacedText, 2> arrows = optionArrows(app, layout, i, text);
            for (int k = 0; k < 2; ++k) {
                const TextBox& box = arrows[static_cast<std::size_t>(k)].box;
                if (insideButton(x, y, box.x, box.y, box.width, box.height)) {
                    return {row, k == 0 ? -1 : 1};
                }
            }
        }
        const float bottom =
            rows.topBaseline - static_cast<float>(i) * rows.rowHeight - rows.rowHeight * 0.25f;
        if (insideButton(x, y, text.x, bottom, text.width, rows.rowHeight)) {
            return {row, 1};
        }
    }
    return {};
}

// A click on the Options screen, or on the Options button of the title or the pause screen: true
// when the press or release was theirs. Like the screens' buttons they act on the release. A right
// click lowers a row's value where a left click raises it.
bool optionsClick(App& app, GLFWwindow* window, bool press, bool right, bool byHand) {
    // Returning true keeps the event from the screen's own buttons. A right click is of interest
    // only while the Options screen is open.
    const GameState state = app.sessionState.gameState;
    if ((state != GameState::Title && state != GameState::Paused) || app.harness.attract.playing() ||
        (right && !app.options.isOpen())) {
        return false;
    }
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    x *= toPixels.x;
    // Flips to y upwards after scaling: at a height of 1080, a pointer 200 pixels from the top
    // becomes 880.
    y = app.windowHeight - y * toPixels.y;
    // Ids apart from the screens' own buttons and states.
    constexpr int optionsScreen = 100, confirmScreen = 101, optionsButtonId = 10, keepId = 40, revertId = 41,
                  firstRowId = 200;
    ButtonClicks& clicks = app.buttonClicks;
    // Serves the press and the release with one call: a press is recorded and gives `noButton`, so
    // the code behind it runs on a release alone.
    const auto settle = [&](int screen, int target) {
        if (press) {
            clicks.press(screen, target, glfwGetTime(), byHand);
            return ButtonClicks::noButton;
        }
        return clicks.release(screen, target, glfwGetTime());
    };
    if (app.options.isOpen()) {
        const OptionsLayout layout = currentOptionsLayout(app);
        if (app.options.confirming()) {
            int target = ButtonClicks::noButton;
            if (insideButton(x, y, layout.keep.box.x, layout.keep.box.y, layout.keep.box.width,
                             layout.keep.box.height)) {
                target = keepId;
            } else if (insideButton(x, y, layout.revert.box.x, layout.revert.box.y, layout.revert.box.width,
                                    layout.revert.box.height)) {
                target = revertId;
            }
            // A right click is passed on as a miss, so it can neither keep nor revert, yet it is
            // still swallowed below.
            if (const int acted = settle(confirmScreen, right ? ButtonClicks::noButton : target);
                acted != ButtonClicks::noButton) {
                app.options.answer(acted == keepId);
            }
            return true;
        }
        // Nothing outside the rows' text and arrows answers.
        const OptionsHit hit = optionsHitAt(app, layout, x, y);
        // The right button turns the direction round: on a row's text or its ">" it lowers the
        // value, on "<" it raises it.
        const int direction = right ? -hit.direction : hit.direction;
        // Packs row and direction into one id, which makes the two arrows of a row different
        // targets. Lowering row 3 gives 200 + 3 * 2 + 1 = 207; on release 207 - 200 = 7, 7 / 2 is
        // row 3 again, and the odd remainder means -1.
        const int target = hit.row < OptionsScreen::rowCount
                               ? firstRowId + static_cast<int>(hit.row) * 2 + (direction < 0 ? 1 : 0)
                               : ButtonClicks::noButton;
        if (const int acted = settle(optionsScreen, target); acted != ButtonClicks::noButton) {
            const int code = acted - firstRowId;
            app.options.click(static_cast<std::size_t>(code / 2), code % 2 == 1 ? -1 : 1);
        }
        return true;
    }
    const TextBox box = optionsButtonPlace(app).box;
    if (insideButton(x, y, box.x, box.y, box.width, box.height)) {
        if (settle(static_cast<int>(state), optionsButtonId) == optionsButtonId) {
            openOptions(app);
        }
        // Swallowed even when nothing was opened, so a press on this button does not also reach
        // the screen below.
        return true;
    }
    return false;
}

} // namespace

// Raises a flag in `input` and does nothing else. None is accepted, so MenuFocus::move can pass
// its result on without a test.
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

// Acts at once, without pairing a press with its release; screenClick uses it when it has no click
// tracker. The cursor must already be in framebuffer pixels with y upwards.
void applyScreenClick(const MenuScreens& screens, GameState state, double cursorX, double cursorY,
                      float width, float height, InputState& input) {
    const ScreenLayout layout = screens.layoutFor(state, width, height);
    const ScreenLine* button = screens.hoveredButton(layout, cursorX, cursorY);
    if (button != nullptr) {
        pressScreenAction(button->action, input);
    }
}

void screenClick(GLFWwindow* window, int button, int action, int modifiers, const ScreenClickTarget& target) {
    const bool press = action == GLFW_PRESS;
    // Releases count only with a click tracker, because without one the press has already acted.
    if (button != GLFW_MOUSE_BUTTON_LEFT || (!press && (action != GLFW_RELEASE || !target.clicks))) {
        return;
    }
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    // The cursor comes in window units, the screens are laid out in framebuffer pixels: they differ
    // on HiDPI screens.
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    target.input.cursorX = x * toPixels.x;
    // Flip with the height the frames have been drawn at, before this click re-reads it; its release
    // flips as its press did, so that both land on the same button.
    if (press && target.clicks) {
        target.clicks->pressHeight = target.windowHeight;
    }
    target.input.cursorY =
        (target.clicks ? target.clicks->pressHeight : target.windowHeight) - y * toPixels.y;
    // The cursor position above is stored even when there are no screens to hit.
    if (!target.screens) {
        return;
    }
    glfwGetFramebufferSize(window, &target.windowWidth, &target.windowHeight);
    if (!target.clicks) {
        applyScreenClick(*target.screens, target.state, target.input.cursorX, target.input.cursorY,
                         static_cast<float>(target.windowWidth), static_cast<float>(target.windowHeight),
                         target.input);
        return;
    }
    const ScreenLayout layout = target.screens->layoutFor(
        target.state, static_cast<float>(target.windowWidth), static_cast<float>(target.windowHeight));
    const ScreenLine* under =
        target.screens->hoveredButton(layout, target.input.cursorX, target.input.cursorY);
    // The action's own number is the click target, so the release can cast it straight back into a
    // ScreenAction.
    const int hit = under ? static_cast<int>(under->action) : ButtonClicks::noButton;
    const int screen = static_cast<int>(target.state);
    if (press) {
        // The modifier bit marks a scripted click; a click without it counts as made by hand.
        target.clicks->press(screen, hit, glfwGetTime(), (modifiers & scriptedClickModifier) == 0);
        return;
    }
    if (const int acted = target.clicks->release(screen, hit, glfwGetTime());
        acted != ButtonClicks::noButton) {
        pressScreenAction(static_cast<ScreenAction>(acted), target.input);
    }
}

// False while the attract mode plays, whatever the game state, so moves and menu keys do not touch
// its run.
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
    // An open Options screen takes each move; the focus of the screen beneath stays where it was.
    if (app.options.isOpen()) {
        app.options.move(move);
        return;
    }
    const GameState state = app.sessionState.gameState;
    // Left and right step the cave button's choice as its two clicks do.
    if ((move == MenuMove::Left || move == MenuMove::Right) && state == GameState::Title &&
        app.menuFocus.onExtra(caveExtra)) {
        // Reached only with the cave button focused. Elsewhere Left and Right go on to
        // MenuFocus::move, which presses nothing for them.
        stepCaveChoice(app, move == MenuMove::Right);
        return;
    }
    // The lit button is the one Enter presses, wherever the pointer rests.
    if (app.menuFocus.move(state, currentScreenLayout(app), move, app.inputState, extraButtons(state)) !=
        MenuFocus::extraPressed) {
        return;
    }
    // pressedExtra() is just the focus index, so it names the pressed button only directly after a
    // move that returned PressedExtra.
    if (app.menuFocus.pressedExtra() == optionsExtra) {
        openOptions(app);
    } else {
        stepCaveChoice(app, true);
    }
}

bool menuKey(App& app, int key, int action, int modifiers) {
    // The Options screen sees the key first, releases included, before the press and repeat test
    // below.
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
    // Left and Right step a choice (the title's cave button), Tab walks the buttons as Down does.
    MenuMove move = key == GLFW_KEY_LEFT    ? MenuMove::Left
                    : key == GLFW_KEY_RIGHT ? MenuMove::Right
                    : key == GLFW_KEY_TAB
                        ? ((modifiers & GLFW_MOD_SHIFT) != 0 ? MenuMove::Up : MenuMove::Down)
                        : MenuMove::None;
    // A key already turned into a move skips the lookup and lands in the default case, where only
    // a key without a move is handed back as unused.
    switch (move != MenuMove::None ? noAction : ActionMap::menuAction(key, modifiers)) {
    case Action::MenuUp:
        move = MenuMove::Up;
        break;
    case Action::MenuDown:
        move = MenuMove::Down;
        break;
    case Action::MenuAccept:
        // A held key repeats: walking the buttons may repeat, pressing one may not.
        if (action != GLFW_PRESS) {
            return false;
        }
        move = MenuMove::Accept;
        break;
    default:
        if (move == MenuMove::None) {
            return false;
        }
        break;
    }
    serveMenuMove(app, move);
    app.idle.wake();
    return true;
}

void menuMouseButton(GLFWwindow* window, int button, int action, int modifiers) {
    App& app = appOf(window);
    app.idle.wake();
    // Using the mouse brings back the keyboard and mouse hints after the pad's were shown.
    if (app.hintsFromPad) {
        refreshControlHints(app, false);
    }
    // The cave button has the first say; the same click goes no further once it is taken.
    if ((action == GLFW_PRESS || action == GLFW_RELEASE) && !app.harness.attract.playing() &&
        caveButtonClick(app, window, button, action == GLFW_PRESS,
                        (modifiers & scriptedClickModifier) == 0)) {
        return;
    }
    const bool left = button == GLFW_MOUSE_BUTTON_LEFT;
    const bool right = button == GLFW_MOUSE_BUTTON_RIGHT;
    const bool press = left && action == GLFW_PRESS;
    if ((left || right) && (action == GLFW_PRESS || action == GLFW_RELEASE) &&
        !app.harness.attract.playing() &&
        optionsClick(app, window, action == GLFW_PRESS, right, (modifiers & scriptedClickModifier) == 0)) {
        return;
    }
    // Only a left press asks passClick(), and a false answer withholds it. Releases and the other
    // buttons go on without asking.
    if (!press || app.harness.attract.passClick()) {
        mouseButtonCallback(window, button, action, modifiers);
    }
}

void drawOptionsButton(App& app) {
    app.renderer->drawUiLine(app.optionsLabel, optionsButtonPlace(app), app.menuFocus.onExtra(optionsExtra),
                             app.windowWidth, app.windowHeight);
}

glm::dvec2 litButtonPoint(const App& app) {
    const ScreenLayout layout = currentScreenLayout(app);
    const ScreenLine* lit = app.menuFocus.litLine(layout);
    if (lit == nullptr) {
        // An extra button has the focus, so no layout line is lit; negative coordinates lie
        // outside the window.
        return {-1.0, -1.0};
    }
    return {lit->box.x + lit->box.width * 0.5, lit->box.y + lit->box.height * 0.5};
}

void followMenuPointer(App& app, GLFWwindow* window) {
    // Moved in the window's own units: a window that changes size under a still pointer moves nothing.
    glm::dvec2 raw;
    readPointer(window, raw.x, raw.y);
    // Without this test a resting pointer would pull the focus back each frame after the keys had
    // moved it.
    if (raw == app.menuPointer) {
        return;
    }
    app.menuPointer = raw;
    const glm::dvec2 at = screenCursor(window);
    if (!app.options.isOpen()) {
        pointAtScreenButton(app, at);
        return;
    }
    const OptionsLayout layout = currentOptionsLayout(app);
    if (app.options.confirming()) {
        // While the question is up only its two answers follow the pointer; elsewhere the focused
        // answer stays.
        for (const PlacedText* button : {&layout.keep, &layout.revert}) {
            const TextBox& box = button->box;
            if (insideButton(at.x, at.y, box.x, box.y, box.width, box.height)) {
                app.options.pointAnswer(button == &layout.keep);
            }
        }
        return;
    }
    const OptionsHit hit = optionsHitAt(app, layout, at.x, at.y);
    // Off the rows the chosen row stays as it is.
    if (hit.row < OptionsScreen::rowCount) {
        app.options.point(hit.row);
    }
}

void drawOptionsPanel(App& app) {
    // Integer division rounds the margins down: a window of 1920 by 1080 gets margins of 76 and 43
    // and a panel of 1768 by 994.
    const int marginX = app.windowWidth / 25;
    const int marginY = app.windowHeight / 25;
    app.renderer->drawPanel(marginX, marginY, app.windowWidth - 2 * marginX, app.windowHeight - 2 * marginY);
}

// Builds the hints from the settings as they are now, so it has to be called again for a changed
// key binding to show. The remembered source lets menuMouseButton tell when to switch back.
void refreshControlHints(App& app, bool fromPad) {
    app.hintsFromPad = fromPad;
    app.renderer->setControlHints(controlHints(ActionMap(app.settings.keys), app.gamepad.getSettings(),
                                               fromPad, app.settings.escapePauses));
}

void drawTitleExtras(App& app) {
    drawOptionsButton(app);
    const float width = static_cast<float>(app.windowWidth);
    const float height = static_cast<float>(app.windowHeight);
    const auto& bestLines = app.records.bestLines;
    std::size_t count = 0;
    // Counts up to the first empty line; a filled line after a gap would not be counted.
    while (count < bestLines.size() && !bestLines[count].empty()) {
        ++count;
    }
    const ScreenLayout title = app.renderer->menuScreens()->titleScreenLayout(width, height);
    // The title's own line boxes, handed over together with the Options button's box as places the
    // best-escape rows have to respect.
    std::array<TextBox, maxScreenLines> avoid{};
    for (std::size_t i = 0; i < title.count; ++i) {
        avoid[i] = title.lines[i].box;
    }
    const TextRows rows =
        bestEscapeRows(app.renderer->standardFaceMetrics(), width, height, currentTextScale(app),
                       bestLines.data(), count, optionsButtonPlace(app).box, avoid.data(), title.count);
    // This argument is the row to light, as in drawOptionsScreen; one past the last index lights
    // none.
    app.renderer->drawUiRows(rows, bestLines.data(), bestLines.size(), app.windowWidth, app.windowHeight);
}

void drawOptionsScreen(App& app, bool clear) {
    Renderer& renderer = *app.renderer;
    const int width = app.windowWidth;
    const int height = app.windowHeight;
    // Without `clear` the Options text goes over whatever the frame already holds.
    if (clear) {
        renderer.clearWindow(width, height);
        // The same panel as over the pause screen's picture.
        drawOptionsPanel(app);
    }
    const OptionsLayout layout = currentOptionsLayout(app);
    renderer.drawUiLine(optionsHeading, layout.heading, true, width, height);
    if (app.options.confirming()) {
        // One flag lights exactly one of the two answers. The rows are not drawn meanwhile, just
        // as optionsClick does not test them.
        const bool keep = app.options.keepFocused();
        renderer.drawUiLine(app.options.confirmText(), layout.question, true, width, height);
        renderer.drawUiLine(keepLabel, layout.keep, keep, width, height);
        renderer.drawUiLine(revertLabel, layout.revert, !keep, width, height);
        return;
    }
    renderer.drawUiRows(layout.rows, &app.options.rowText(0), app.options.chosen(), width, height);
    const std::size_t chosen = app.options.chosen();
    // The chosen row may be scrolled out of view, and the lower bound also keeps the unsigned
    // subtraction below from wrapping. With the first visible row 4 and row 6 chosen, the arrows
    // belong to visible row 2. They are left out while a key is awaited.
    if (OptionsScreen::hasValue(chosen) && chosen >= layout.rows.first &&
        chosen < layout.rows.first + layout.rows.visible && !app.options.waitingForKey()) {
        const std::size_t i = chosen - layout.rows.first;
        const TextBox box =
            textRowBox(app.renderer->standardFaceMetrics(), layout.rows, i, app.options.rowText(chosen));
        const std::array<PlacedText, 2> arrows = optionArrows(app, layout, i, box);
        renderer.drawUiLine("<", arrows[0], true, width, height);
        renderer.drawUiLine(">", arrows[1], true, width, height);
    }
    if (!app.options.message().empty()) {
        // Starts from the heading's placement, then takes the rows' left edge and scale and its
        // own height.
        PlacedText line = layout.heading;
        line.x = layout.rows.x;
        line.y = layout.messageY;
        line.scale = layout.rows.scale;
        renderer.drawUiLine(app.options.message(), line, true, width, height);
    }
}

void drawWonLine(App& app) {
    const std::string& wonLine = app.records.wonLine;
    // May be called in any state: it draws only on the won screen and only when there is a line to
    // show.
    if (app.sessionState.gameState != GameState::Won || wonLine.empty()) {
        return;
    }
    const float width = static_cast<float>(app.windowWidth);
    const float height = static_cast<float>(app.windowHeight);
    const UiSize ui = readableUiSize(width, height, currentTextScale(app));
    // Placed in a corner first, to have the text measured at a readable size; the shifts below
    // move it from there.
    PlacedText line = cornerText(app.renderer->standardFaceMetrics(), wonLine, optionsTextScale, ui, false,
                                 width * 0.03f, height * 0.04f);
    // Centred under the run's summary (and the door's caption), half a line below it.
    const ScreenLayout won = app.renderer->menuScreens()->wonScreenLayout(width, height);
    // Whole pixels from the centred left edge: in a width of 1280, a box 300 wide at x 38 moves by
    // 490 - 38 = 452.
    const float dx = std::floor((width - line.box.width) * 0.5f) - line.box.x;
    float dy = 0.0f;
    // With four lines or fewer the text keeps its corner height and is only centred.
    if (won.count > 4) {
        const TextBox& last = won.lines[won.count - 1].box;
        // Brings the box's top to half its height under the last line's bottom edge. With that
        // edge at 200, a height of 20 and a top of 63, the shift is 200 - 10 - 63 = 127, so the
        // top ends at 190.
        dy = last.y - line.box.height * 0.5f - line.box.top();
    }
    // The text origin and its box move by the same amounts, or the two would no longer agree.
    line.x += dx;
    line.y += dy;
    line.box.x += dx;
    line.box.y += dy;
    app.renderer->drawUiLine(wonLine, line, true, app.windowWidth, app.windowHeight);
}
