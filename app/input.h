#pragma once

struct GLFWwindow;
struct RendererSettings;

// Everything the window system's callbacks tell the game. The callbacks only set flags;
// the frames read them.
struct InputState {
    bool moveForward = false;
    bool moveLeft = false;
    bool moveBackward = false;
    bool moveRight = false;
    bool jumpHeld = false;
    bool jumpUsed = false;
    bool interactHeld = false;
    bool interactHeldBefore = false;
    bool showMap = false;
    bool startClicked = false;
    bool quitClicked = false;
    bool backClicked = false;
    double cursorX = 0.0;
    double cursorY = 0.0;
};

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
