#pragma once

#include "app/gamepad.h"
#include "render/menu_screens.h"
#include "world/input_state.h"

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
};
// Acts on left presses only: writes the bottom-up cursor into the input (flipped with the height
// known before the click), re-reads the window's size, then hit-tests the current screen.
void screenClick(GLFWwindow* window, int button, int action, const ScreenClickTarget& target);

// Whether a menu screen has the input (not during the title's preview).
bool inMenu(const App& app);
// The arrows, Enter and the pad's moves on the focused button or the Options rows.
void serveMenuMove(App& app, MenuMove move);
// The arrows and Enter in the menus, as the keys are, before any binding turns them into an
// action: true when the menu used the event.
bool menuKey(App& app, int key, int action, int modifiers);
// A mouse button of the player (or a script) once it passed the preview: the Options screen and
// button first, then the screen's own buttons.
void menuMouseButton(GLFWwindow* window, int button, int action, int modifiers);

// The menus' own drawing over the screen the renderer drew: the title's Options button and best
// escapes, the pause screen's Options button, the Options screen, the won screen's line.
void drawTitleExtras(App& app);
void drawOptionsButton(App& app);
// `clear`: over the title, which draws nothing under it; the pause screen's picture stays.
void drawOptionsScreen(App& app, bool clear);
void drawWonLine(App& app);
