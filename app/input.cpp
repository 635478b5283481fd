/*
 * Turns key, mouse and window events into input flags, renderer settings and requests to the
 * window. physicalKeyCallback offers a key to the menus, looks it up in the player's bindings and
 * hands the action to the app's bound handler; keyCallback looks it up in the default keys and
 * calls actOn. There applyAction changes the flags and answers with a KeyResponse, and actOn
 * carries out what needs the window or GL. Screenshot and full-screen are only noted in
 * windowRequests, while culling and closing take effect at once.
 */
#include "app/input.h"

#include "app/app.h"
#include "app/menus.h"
#include "app/pointer.h"
#include "app/settings.h"
#include "render/renderer.h"

#include <GLFW/glfw3.h>

namespace {

// True for an action that lasts as long as its key is down; `held` is written only then.
bool heldAction(Action action, HeldKey& held) {
    switch (action) {
    case Action::MoveForward:
        held = HeldKey::Forward;
        return true;
    case Action::MoveBack:
        held = HeldKey::Backward;
        return true;
    case Action::MoveLeft:
        held = HeldKey::Left;
        return true;
    case Action::MoveRight:
        held = HeldKey::Right;
        return true;
    case Action::Jump:
        held = HeldKey::Jump;
        return true;
    case Action::Interact:
        held = HeldKey::Interact;
        return true;
    case Action::ShowFullMap:
        held = HeldKey::FullMap;
        return true;
    default:
        return false;
    }
}

// Debug switches and Escape fall to the default here: their press does nothing, and onRelease
// handles them.
KeyResponse onPress(InputState& input, Action action) {
    switch (action) {
    case Action::ToggleMap:
        input.showMap = !input.showMap;
        break;
    case Action::Pause:
        // Raised, not toggled, so two presses before the flag is read still ask for one pause.
        input.pausePressed = true;
        break;
    case Action::Screenshot:
        return KeyResponse::Screenshot;
    case Action::ToggleFullScreen:
        return KeyResponse::ToggleFullscreen;
    default:
        break;
    }
    return KeyResponse::None;
}

// Switches act on release, so holding a key never flickers them.
KeyResponse onRelease(RendererSettings& renderer, Action action) {
    switch (action) {
    case Action::ToggleNormals:
        renderer.drawNormals = !renderer.drawNormals;
        break;
    case Action::ToggleTexcoords:
        renderer.drawTexcoords = !renderer.drawTexcoords;
        break;
    case Action::ToggleNormalMapping:
        renderer.normalMapping = !renderer.normalMapping;
        break;
    case Action::Escape:
        return KeyResponse::CloseWindow;
    case Action::ToggleWireframe:
        // The response follows the value after the flip: from off to on it is PolygonModeLine.
        renderer.wireframe = !renderer.wireframe;
        return renderer.wireframe ? KeyResponse::PolygonModeLine : KeyResponse::PolygonModeFill;
    case Action::ToggleCulling:
        renderer.backfaceCulling = !renderer.backfaceCulling;
        return renderer.backfaceCulling ? KeyResponse::EnableCullFace : KeyResponse::DisableCullFace;
    default:
        break;
    }
    return KeyResponse::None;
}

// The default keys' actions: what reaches keyCallback speaks in them.
const ActionMap defaultActions;

} // namespace

KeyResponse applyAction(InputState& input, RendererSettings& renderer, Action action, bool press,
                        InputDevice device) {
    // Only a defined start value; heldAction overwrites it before it is used.
    HeldKey held = HeldKey::Forward;
    if (heldAction(action, held)) {
        if (press) {
            pressHeldKey(input, held, device);
        } else {
            releaseHeldKey(input, held, device);
        }
        return KeyResponse::None;
    }
    return press ? onPress(input, action) : onRelease(renderer, action);
}

glm::dvec2 framebufferPerWindowUnit(GLFWwindow* window) {
    int windowUnitsWide = 0, windowUnitsHigh = 0, pixelsWide = 0, pixelsHigh = 0;
    glfwGetWindowSize(window, &windowUnitsWide, &windowUnitsHigh);
    glfwGetFramebufferSize(window, &pixelsWide, &pixelsHigh);
    // A minimized window can report a size of 0; a scale of 1 then avoids dividing by it.
    if (windowUnitsWide <= 0 || windowUnitsHigh <= 0 || pixelsWide <= 0 || pixelsHigh <= 0) {
        return glm::dvec2(1.0);
    }
    // The cast keeps the fraction: 1200 pixels over 800 units give 1.5, where whole numbers would
    // give 1.
    return glm::dvec2(static_cast<double>(pixelsWide) / windowUnitsWide,
                      static_cast<double>(pixelsHigh) / windowUnitsHigh);
}

KeyResponse applyKeyEvent(InputState& input, RendererSettings& renderer, int key, int action, int modifiers) {
    // Drops GLFW_REPEAT, which would otherwise count as a release below.
    if (action != GLFW_PRESS && action != GLFW_RELEASE) {
        return KeyResponse::None;
    }
    const Action asked = defaultActions.playAction(key, modifiers);
    return asked == noAction ? KeyResponse::None : applyAction(input, renderer, asked, action == GLFW_PRESS);
}

void keyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int modifiers) {
    if (action != GLFW_PRESS && action != GLFW_RELEASE) {
        return;
    }
    const Action asked = defaultActions.playAction(key, modifiers);
    if (asked != noAction) {
        actOn(window, asked, action == GLFW_PRESS);
    }
}

void actOn(GLFWwindow* window, Action action, bool press, InputDevice device) {
    App& app = appOf(window);
    // With "Escape pauses" on, a run takes both halves of the key here: the press is swallowed and
    // the release pauses. In other states Escape goes on to applyAction, whose answer to the
    // release closes the window.
    if (action == Action::Escape && app.settings.escapePauses && app.sessionState.gameState == GameState::Playing) {
        if (!press) {
            app.inputState.pausePressed = true;
        }
        return;
    }
    WindowRequests& windowRequests = app.windowRequests;
    switch (applyAction(app.inputState, app.settings.renderer, action, press, device)) {
    case KeyResponse::None:
        break;
    case KeyResponse::Screenshot:
        windowRequests.screenshot = true;
        break;
    case KeyResponse::ToggleFullscreen:
        windowRequests.toggleFullscreen = true;
        break;
    case KeyResponse::PolygonModeLine:
    case KeyResponse::PolygonModeFill:
        // The line mode itself is set around the scene pass only.
        break;
    case KeyResponse::EnableCullFace:
    case KeyResponse::DisableCullFace:
        // applyAction has already flipped the setting, so this passes the new value to GL.
        setBackfaceCulling(app.settings.renderer.backfaceCulling);
        break;
    case KeyResponse::CloseWindow:
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        break;
    }
}

// GLFW gives this size in framebuffer pixels, so it needs no scaling.
void framebufferSizeCallback(GLFWwindow* /*window*/, int width, int height) {
    setViewport(width, height);
}

void windowFocusCallback(GLFWwindow* window, int focused) {
    // Only losing the focus is noted; getting it back clears nothing here.
    if (focused == GLFW_FALSE) {
        appOf(window).windowRequests.focusLost = true;
    }
}

void physicalKeyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int modifiers) {
    App& app = appOf(window);
    // Asked before repeats are filtered out, so a menu also sees the repeats of a held key.
    if (menuKey(app, key, action, modifiers)) {
        return;
    }
    if (action != GLFW_PRESS && action != GLFW_RELEASE) {
        return;
    }
    // Built from the settings at each event, so a changed binding counts from the next key on.
    const Action asked = ActionMap(app.settings.keys).playAction(key, modifiers);
    if (asked == noAction) {
        // A key of no action still ends the title's preview, and does nothing else.
        app.idle.wake();
        app.harness.attract.passKey(key, action);
        return;
    }
    if (app.boundActionHandler) {
        app.boundActionHandler(window, asked, action == GLFW_PRESS);
    }
}

glm::dvec2 screenCursor(GLFWwindow* window) {
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    // GLFW counts y down from the top. With windowHeight 1200 and a scale of 2, a pointer at y =
    // 100 lands at 1200 - 200 = 1000 from the bottom.
    return {x * toPixels.x, appOf(window).windowHeight - y * toPixels.y};
}

void mouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers) {
    App& app = appOf(window);
    // A click may come while there is no renderer; the screens are then passed as null.
    const MenuScreens* screens = app.renderer ? app.renderer->menuScreens() : nullptr;
    screenClick(window, button, action, modifiers,
                ScreenClickTarget{screens, app.sessionState.gameState, app.windowWidth, app.windowHeight,
                                  app.inputState, &app.buttonClicks});
}
