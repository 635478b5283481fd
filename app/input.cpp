#include "app/input.h"

#include "app/app_state.h"
#include "app/pointer.h"
#include "app/settings.h"
#include "render/menu_screens.h"
#include "render/renderer.h"

#include <GLFW/glfw3.h>

namespace {

KeyResponse onPress(InputState& input, int key, int modifiers) {
    switch (key) {
    case GLFW_KEY_W:
        pressHeldKey(input, HeldKey::Forward);
        break;
    case GLFW_KEY_A:
        pressHeldKey(input, HeldKey::Left);
        break;
    case GLFW_KEY_S:
        pressHeldKey(input, HeldKey::Backward);
        break;
    case GLFW_KEY_D:
        pressHeldKey(input, HeldKey::Right);
        break;
    case GLFW_KEY_SPACE:
        pressHeldKey(input, HeldKey::Jump);
        break;
    case GLFW_KEY_E:
        pressHeldKey(input, HeldKey::Interact);
        break;
    case GLFW_KEY_M:
        input.showMap = !input.showMap;
        break;
    case GLFW_KEY_TAB:
        input.fullMapHeld = true;
        break;
    case GLFW_KEY_P:
        input.pausePressed = true;
        break;
    case GLFW_KEY_F12:
        return KeyResponse::Screenshot;
    case GLFW_KEY_ENTER:
        if ((modifiers & GLFW_MOD_ALT) != 0) {
            return KeyResponse::ToggleFullscreen;
        }
        break;
    default:
        break;
    }
    return KeyResponse::None;
}

// Switches act on release, so holding a key never flickers them.
KeyResponse onRelease(InputState& input, RendererSettings& renderer, int key) {
    switch (key) {
    case GLFW_KEY_W:
        releaseHeldKey(input, HeldKey::Forward);
        break;
    case GLFW_KEY_A:
        releaseHeldKey(input, HeldKey::Left);
        break;
    case GLFW_KEY_S:
        releaseHeldKey(input, HeldKey::Backward);
        break;
    case GLFW_KEY_D:
        releaseHeldKey(input, HeldKey::Right);
        break;
    case GLFW_KEY_SPACE:
        releaseHeldKey(input, HeldKey::Jump);
        break;
    case GLFW_KEY_E:
        releaseHeldKey(input, HeldKey::Interact);
        break;
    case GLFW_KEY_TAB:
        input.fullMapHeld = false;
        break;
    case GLFW_KEY_L:
        renderer.drawNormals = !renderer.drawNormals;
        break;
    case GLFW_KEY_T:
        renderer.drawTexcoords = !renderer.drawTexcoords;
        break;
    case GLFW_KEY_N:
        renderer.normalMapping = !renderer.normalMapping;
        break;
    case GLFW_KEY_ESCAPE:
        return KeyResponse::CloseWindow;
    case GLFW_KEY_F1:
        renderer.wireframe = !renderer.wireframe;
        return renderer.wireframe ? KeyResponse::PolygonModeLine : KeyResponse::PolygonModeFill;
    case GLFW_KEY_F2:
        renderer.backfaceCulling = !renderer.backfaceCulling;
        return renderer.backfaceCulling ? KeyResponse::EnableCullFace : KeyResponse::DisableCullFace;
    default:
        break;
    }
    return KeyResponse::None;
}

} // namespace

WindowRequests windowRequests;

namespace {
bool escapePausesRun = false;
} // namespace

void setEscapePausesRun(bool pauses) {
    escapePausesRun = pauses;
}

glm::dvec2 framebufferPerWindowUnit(GLFWwindow* window) {
    int windowUnitsWide = 0, windowUnitsHigh = 0, pixelsWide = 0, pixelsHigh = 0;
    glfwGetWindowSize(window, &windowUnitsWide, &windowUnitsHigh);
    glfwGetFramebufferSize(window, &pixelsWide, &pixelsHigh);
    if (windowUnitsWide <= 0 || windowUnitsHigh <= 0 || pixelsWide <= 0 || pixelsHigh <= 0) {
        return glm::dvec2(1.0);
    }
    return glm::dvec2(static_cast<double>(pixelsWide) / windowUnitsWide,
                      static_cast<double>(pixelsHigh) / windowUnitsHigh);
}

KeyResponse applyKeyEvent(InputState& input, RendererSettings& renderer, int key, int action, int modifiers) {
    if (action == GLFW_PRESS) {
        return onPress(input, key, modifiers);
    }
    if (action == GLFW_RELEASE) {
        return onRelease(input, renderer, key);
    }
    return KeyResponse::None;
}

void keyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int modifiers) {
    if (key == GLFW_KEY_ESCAPE && escapePausesRun && sessionState.gameState == GameState::Playing) {
        if (action == GLFW_RELEASE) {
            inputState.pausePressed = true;
        }
        return;
    }
    switch (applyKeyEvent(inputState, rendererSettings, key, action, modifiers)) {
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
        setBackfaceCulling(rendererSettings.backfaceCulling);
        break;
    case KeyResponse::CloseWindow:
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        break;
    }
}

void framebufferSizeCallback(GLFWwindow* /*window*/, int width, int height) {
    setViewport(width, height);
}

void windowFocusCallback(GLFWwindow* /*window*/, int focused) {
    if (focused == GLFW_FALSE) {
        windowRequests.focusLost = true;
    }
}

namespace {
KeyBindings activeBindings = defaultKeyBindings();
DemoKeyHandler boundKeyTarget = nullptr;
MenuKeyHandler menuKeys = nullptr;
} // namespace

void setMenuKeyHandler(MenuKeyHandler handler) {
    menuKeys = handler;
}

void setKeyBindings(const KeyBindings& bindings, DemoKeyHandler target) {
    activeBindings = bindings;
    boundKeyTarget = target;
}

void physicalKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
    if (menuKeys && menuKeys(key, action, modifiers)) {
        return;
    }
    const int defaultKey = toDefaultKey(activeBindings, key);
    if (defaultKey >= 0 && boundKeyTarget) {
        boundKeyTarget(window, defaultKey, scancode, action, modifiers);
    }
}

glm::dvec2 screenCursor(GLFWwindow* window) {
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    return {x * toPixels.x, windowHeight - y * toPixels.y};
}

void mouseButtonCallback(GLFWwindow* window, int button, int action, int /*modifiers*/) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) {
        return;
    }
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    // The cursor comes in window units, the screens are laid out in framebuffer pixels: they differ
    // on HiDPI screens.
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    inputState.cursorX = x * toPixels.x;
    // Flip with the height the frames have been drawn at, before this click re-reads it.
    inputState.cursorY = windowHeight - y * toPixels.y;

    const auto* screens = static_cast<const MenuScreens*>(glfwGetWindowUserPointer(window));
    if (!screens) {
        return;
    }
    glfwGetFramebufferSize(window, &windowWidth, &windowHeight);
    screens->applyClick(sessionState.gameState, inputState.cursorX, inputState.cursorY,
                        static_cast<float>(windowWidth), static_cast<float>(windowHeight), inputState);
}
