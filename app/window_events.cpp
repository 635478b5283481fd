#include "app/window_events.h"

#include "app/app.h"
#include "app/control_hints_text.h"
#include "app/frame_clock.h"
#include "app/input.h"
#include "app/menus.h"
#include "framework/asset_locator.h"
#include "framework/user_folders.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Every action of the player (and of an input script, which stands in for one) passes the preview
// first: during it a key or click only ends it. The keys' and the pad's meet here.
void playerAction(App& app, GLFWwindow* window, Action action, bool press, bool fromPad) {
    app.idle.wake();
    if (app.hintsFromPad != fromPad) {
        refreshControlHints(app, fromPad);
    }
    if (app.harness.attract.passKey(defaultKeyOf(action), press ? GLFW_PRESS : GLFW_RELEASE)) {
        actOn(window, action, press, fromPad ? InputDevice::Pad : InputDevice::Keys);
    }
}

void playerKeyAction(GLFWwindow* window, Action action, bool press) {
    playerAction(appOf(window), window, action, press, false);
}

// A mouse button: the key a waiting Options row binds, its bound action, or a click on the screens
// (see routeMouseButton). It also changes a still screen's picture.
void wakingMouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers) {
    App& app = appOf(window);
    app.idle.wake();
    if (action != GLFW_PRESS && action != GLFW_RELEASE) {
        return;
    }
    const int code = mouseButtonCode(button);
    const Action bound = ActionMap(app.settings.keys).playAction(code, modifiers);
    const bool preview = app.harness.attract.playing();
    const MouseButtonRoute route = routeMouseButton(
        button, action == GLFW_PRESS, bound != noAction, app.options.isOpen() && app.options.waitingForKey(),
        app.sessionState.gameState == GameState::Playing && !preview, preview);
    if (route.toOptions) {
        app.options.key(code, GLFW_PRESS);
    }
    if (route.toAction && app.boundActionHandler) {
        app.boundActionHandler(window, bound, action == GLFW_PRESS);
    }
    if (route.toScreens && app.mouseButtonTarget) {
        app.mouseButtonTarget(window, button, action, modifiers);
    }
}

void wakingCursorCallback(GLFWwindow* window, double /*x*/, double /*y*/) {
    appOf(window).idle.wake();
}

void wakingRefreshCallback(GLFWwindow* window) {
    appOf(window).idle.wake();
}

void wakingFramebufferSizeCallback(GLFWwindow* window, int width, int height) {
    appOf(window).idle.wake();
    framebufferSizeCallback(window, width, height);
}

void wakingFocusCallback(GLFWwindow* window, int focused) {
    App& app = appOf(window);
    app.idle.wake();
    // The real pointer may come back from anywhere; a script's stays where the script put it.
    if (!app.pointer.on) {
        app.pointerTravel.release();
    }
    windowFocusCallback(window, focused);
}

GamepadState readGamepad() {
    GamepadState state;
    for (int pad = GLFW_JOYSTICK_1; pad <= GLFW_JOYSTICK_LAST; ++pad) {
        GLFWgamepadstate glfwState;
        if (glfwJoystickIsGamepad(pad) && glfwGetGamepadState(pad, &glfwState)) {
            state.present = true;
            state.name = glfwGetGamepadName(pad);
            std::copy(std::begin(glfwState.axes), std::end(glfwState.axes), state.axes.begin());
            std::copy(std::begin(glfwState.buttons), std::end(glfwState.buttons), state.buttons.begin());
            break;
        }
    }
    return state;
}

// The window system tells of pads without a window: the game is the one whose context is current.
void padConnectionChanged(int pad, int event) {
    GLFWwindow* window = glfwGetCurrentContext();
    if (event == GLFW_CONNECTED && window != nullptr && glfwGetWindowUserPointer(window) != nullptr) {
        giveConnectedPadItsMapping(appOf(window).padMappings, pad);
    }
}

} // namespace

void installWindowCallbacks(App& app) {
    GLFWwindow* window = app.window;
    app.boundActionHandler = app.harness.demo.installActionHandler(playerKeyAction);
    glfwSetKeyCallback(window, physicalKeyCallback);
    app.mouseButtonTarget = app.harness.demo.installMouseButtonHandler(menuMouseButton);
    glfwSetMouseButtonCallback(window, wakingMouseButtonCallback);
    glfwSetFramebufferSizeCallback(window, wakingFramebufferSizeCallback);
    glfwSetWindowFocusCallback(window, wakingFocusCallback);
    glfwSetCursorPosCallback(window, wakingCursorCallback);
    glfwSetWindowRefreshCallback(window, wakingRefreshCallback);
    glfwSetJoystickCallback(padConnectionChanged);
}

void serveGamepad(App& app) {
    GLFWwindow* window = app.window;
    const double now = app.clock.now();
    const float dt = clampedFrameTime(now - app.lastPadTime);
    app.lastPadTime = now;
    const GamepadState* scripted = app.harness.demo.scriptedPad();
    const GamepadState state = scripted ? *scripted : readGamepad();
    app.harness.demo.notePad(now, state);
    app.idle.setPadConnected(state.present);
    const GamepadFrame frame = app.gamepad.update(state, dt);
    const SessionState& session = app.sessionState;
    if (frame.connected) {
        std::cout << "Gamepad connected: " << (state.name ? state.name : "a gamepad") << "." << std::endl;
    }
    if (frame.disconnected) {
        const bool running = session.gameState == GameState::Playing && !app.harness.attract.playing();
        std::cout << "Gamepad disconnected" << (running ? "; the run is paused." : ".") << std::endl;
        // Also in a script's run, which a lost window focus does not pause: the script stands in
        // for the pad's player.
        app.padLostInRun = running;
    }
    for (std::size_t i = 0; i < frame.actionEvents; ++i) {
        playerAction(app, window, frame.actions[i].action, frame.actions[i].press, true);
    }
    InputState& input = app.inputState;
    const bool playing = session.gameState == GameState::Playing && !app.harness.attract.playing();
    input.walkStickX = playing ? frame.walkX : 0.0f;
    input.walkStickY = playing ? frame.walkY : 0.0f;
    if (playing) {
        input.lookRightDegrees += frame.lookRight;
        input.lookUpDegrees += frame.lookUp;
    }
    serveMenuMove(app, frame.menu);
    // A still screen redraws only when the pad did something it shows. A stick or the d-pad ends
    // the title's preview as its buttons do.
    const bool shown =
        frame.menu != MenuMove::None || frame.actionEvents > 0 || frame.connected || frame.disconnected;
    const bool moved = frame.menu != MenuMove::None || frame.walkX != 0.0f || frame.walkY != 0.0f ||
                       frame.lookRight != 0.0f || frame.lookUp != 0.0f;
    if (shown) {
        app.idle.wake();
    }
    if (moved && !app.hintsFromPad) {
        refreshControlHints(app, true);
    }
    if (moved) {
        app.harness.attract.passStick();
    } else if (shown) {
        app.harness.attract.noteActivity();
    }
}
