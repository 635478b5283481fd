#pragma once

#include "render/renderer_settings.h"
#include "world/input_state.h"

struct GLFWwindow;

// What a key event asks of the window and the GL state once the flags are set.
enum class KeyResponse {
    None,
    PolygonModeLine,
    PolygonModeFill,
    EnableCullFace,
    DisableCullFace,
    CloseWindow,
};

// The key table without the window: sets the flags for one key event and says what the GL side
// has to do. Only presses and releases count; repeats and unknown keys change nothing.
KeyResponse applyKeyEvent(InputState& input, RendererSettings& renderer, int key, int action);

// Window-system callbacks on the process-wide inputState and rendererSettings.
void keyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers);
void framebufferSizeCallback(GLFWwindow* window, int width, int height);
// Reaches the screens through the window's user pointer. Acts on left presses only: writes the
// bottom-up cursor into inputState (flipped with the height known before the click), re-reads
// windowWidth/windowHeight, then hit-tests the current screen.
void mouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers);
