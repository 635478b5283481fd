#pragma once

#include "app/actions.h"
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

// The actions without the window: sets the flags for one press or release of an action and says what
// the GL side has to do. Held actions follow the press and the release; the map, pause, screenshot
// and full-screen act on the press, the debug switches and Escape on the release.
// An action both the keys and the pad hold stays held until both let it go.
KeyResponse applyAction(InputState& input, RendererSettings& renderer, Action action, bool press,
                        InputDevice device = InputDevice::Keys);
// The same for one key event in the default keys (see defaultKeyOf). Only presses and releases
// count; repeats and keys of no action change nothing; the modifiers matter only for Alt+Enter.
KeyResponse applyKeyEvent(InputState& input, RendererSettings& renderer, int key, int action,
                          int modifiers = 0);

// Window-system callbacks on the game behind the window (see appOf). Escape in a run quits the
// game by default; the Options' "Escape pauses" makes it pause the run instead.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers);
// One press or release of an action, from any device, on the game and its window.
void actOn(GLFWwindow* window, Action action, bool press, InputDevice device);
inline void actOn(GLFWwindow* window, Action action, bool press) {
    actOn(window, action, press, InputDevice::Keys);
}
void framebufferSizeCallback(GLFWwindow* window, int width, int height);
void windowFocusCallback(GLFWwindow* window, int focused);

// Real key events: the keys a menu takes as they are (arrows, Enter) first, then the bindings turn
// the key into its action, which goes to the game's action handler (through the recording wrapper
// when one records); scripted events skip this step. A key of no action only ends the preview.
void physicalKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers);

// Framebuffer pixels per window unit along x and y (1 except on HiDPI screens).
glm::dvec2 framebufferPerWindowUnit(GLFWwindow* window);
// A mouse button on the current screen (see screenClick).
void mouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers);
// The pointer in framebuffer pixels counted from the bottom edge, as the screens are laid out: where
// it hovers. Outside the window it is still outside.
glm::dvec2 screenCursor(GLFWwindow* window);
