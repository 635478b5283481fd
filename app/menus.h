#pragma once

#include "app/gamepad.h"
#include "render/menu_screens.h"
#include "world/input_state.h"

#include <glm/vec2.hpp>

#include <cstddef>

class ButtonClicks;
struct App;
struct GLFWwindow;

// The title, pause, Options, won and lost screens as the player uses them: what a click, a key or
// the pad's move means on each. The renderer only lays them out and draws what it is told.

// Sets the click flag of `action`, as a click on its button would (keys and the gamepad press buttons too).
void pressScreenAction(ScreenAction action, InputState& input);
// The hit tests of one left press in `state`, cursor counted from the bottom edge. Sets at most one
// click flag: the first button in drawing order that holds the cursor.
void applyScreenClick(const MenuScreens& screens, GameState state, double cursorX, double cursorY,
                      float width, float height, InputState& input);

// What a mouse button on the window reaches: the screens to hit-test (none: only the cursor is
// written), the state they show, and the window size the frames were drawn at.
struct ScreenClickTarget {
    const MenuScreens* screens = nullptr;
    GameState state = GameState::Title;
    int& windowWidth;
    int& windowHeight;
    InputState& input;
    // Where the presses wait for their releases; none: a press acts at once.
    ButtonClicks* clicks = nullptr;
};
// Left presses and releases: writes the bottom-up cursor into the input (flipped with the height
// known before the press), re-reads the window's size, then hit-tests the current screen; a button
// acts on the release that completes a press on it (see ButtonClicks). `modifiers` tells a script's
// click (scriptedClickModifier) from a hand's.
void screenClick(GLFWwindow* window, int button, int action, int modifiers, const ScreenClickTarget& target);

// Whether a menu screen has the input (not during the title's preview).
bool inMenu(const App& app);
// The arrows, Enter and the pad's moves on the focused button or the Options rows.
void serveMenuMove(App& app, MenuMove move);
// A key in the menus before any binding: the Options screen takes it as it is (a key to bind), the
// screens as their menu action (the arrows and Enter): true when the menu used the event.
bool menuKey(App& app, int key, int action, int modifiers);
// A mouse button of the player (or a script) once it passed the preview: the Options screen and
// button first, then the screen's own buttons.
void menuMouseButton(GLFWwindow* window, int button, int action, int modifiers);

// The screens' buttons beyond their layout's, in the order the focus reaches them after it.
inline constexpr std::size_t optionsExtra = 0; // title and pause screen
inline constexpr std::size_t caveExtra = 1;    // title
// The middle of the lit button of the screen shown (the renderer lights the button at the point it is
// given), or (-1, -1) when the lit one is an extra button the menus draw themselves.
glm::dvec2 litButtonPoint(const App& app);

// The menus' own drawing over the screen the renderer drew: the title's Options button and best
// escapes, the pause screen's Options button, the Options screen, the won screen's line.
void drawTitleExtras(App& app);
void drawOptionsButton(App& app);
// `clear`: over the title, which draws nothing under it; the pause screen's picture stays.
void drawOptionsScreen(App& app, bool clear);
void drawWonLine(App& app);

// The pointer on a menu, once a frame: the Options row or the answer it comes onto takes the focus,
// so that the lit one is the one Enter presses.
void followMenuPointer(App& app, GLFWwindow* window);
// An opaque panel over the screen under Options: nothing of it shows through.
void drawOptionsPanel(App& app);
// The texts that name keys, from the bindings and the device used last.
void refreshControlHints(App& app, bool fromPad);
