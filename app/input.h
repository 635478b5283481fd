#pragma once

#include "app/actions.h"
#include "app/button_clicks.h"
#include "app/key_bindings.h"
#include "render/renderer_settings.h"
#include "world/input_state.h"

#include <glm/glm.hpp>

struct GLFWwindow;

// What a key event asks of the window and the GL state once the flags are set.
enum class KeyResponse {
    None,
    PolygonModeLine,
    PolygonModeFill,
    EnableCullFace,
    DisableCullFace,
    CloseWindow,
    Screenshot,
    ToggleFullscreen,
};

// What the keys and the window ask of the app, taken by the frame loop after the frame is drawn.
struct WindowRequests {
    bool screenshot = false;
    bool toggleFullscreen = false;
    bool focusLost = false;
};
extern WindowRequests windowRequests;

// The actions without the window: sets the flags for one press or release of an action and says what
// the GL side has to do. Held actions follow the press and the release; the map, pause, screenshot
// and full-screen act on the press, the debug switches and Escape on the release.
KeyResponse applyAction(InputState& input, RendererSettings& renderer, Action action, bool press);
// The same for one key event in the default keys (see defaultKeyOf). Only presses and releases
// count; repeats and keys of no action change nothing; the modifiers matter only for Alt+Enter.
KeyResponse applyKeyEvent(InputState& input, RendererSettings& renderer, int key, int action,
                          int modifiers = 0);

// Escape in a run: false quits the game (the default), true pauses the run instead.
void setEscapePausesRun(bool pauses);

// Window-system callbacks on the process-wide inputState and rendererSettings.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers);
// One press or release of an action, from any device, on the process-wide state and the window.
void actOn(GLFWwindow* window, Action action, bool press);
void framebufferSizeCallback(GLFWwindow* window, int width, int height);
void windowFocusCallback(GLFWwindow* window, int focused);

// Real key events go through the bindings first, then to `target` in the default keys (the
// recording wrapper or keyCallback); scripted events skip this step.
using DemoKeyHandler = void (*)(GLFWwindow*, int key, int scancode, int action, int modifiers);
void setKeyBindings(const KeyBindings& bindings, DemoKeyHandler target);
// Keys a menu takes as they are (arrows, Enter): true when the menu used the event.
using MenuKeyHandler = bool (*)(int key, int action, int modifiers);
void setMenuKeyHandler(MenuKeyHandler handler);
void physicalKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers);

// Framebuffer pixels per window unit along x and y (1 except on HiDPI screens).
glm::dvec2 framebufferPerWindowUnit(GLFWwindow* window);
// Reaches the screens through the window's user pointer. Left presses and releases: writes the
// bottom-up cursor into inputState (flipped with the height known before the click), re-reads
// windowWidth/windowHeight, then hit-tests the current screen; a button acts on the release that
// completes a press on it (see ButtonClicks).
// The one judge of the screens' clicks, the Options screen's included.
ButtonClicks& screenButtonClicks();
void mouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers);
// The pointer in framebuffer pixels counted from the bottom edge, as the screens are laid out: where
// it hovers. Outside the window it is still outside.
glm::dvec2 screenCursor(GLFWwindow* window);
