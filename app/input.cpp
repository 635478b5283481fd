#include "app/input.h"

#include "app/app.h"
#include "app/menus.h"
#include "app/pointer.h"
#include "app/settings.h"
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
    App& app = appOf(window);
    if (key == GLFW_KEY_ESCAPE && app.settings.escapePauses && app.sessionState.gameState == GameState::Playing) {
        if (action == GLFW_RELEASE) {
            app.inputState.pausePressed = true;
        }
        return;
    }
    WindowRequests& windowRequests = app.windowRequests;
    switch (applyKeyEvent(app.inputState, app.settings.renderer, key, action, modifiers)) {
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
        setBackfaceCulling(app.settings.renderer.backfaceCulling);
        break;
    case KeyResponse::CloseWindow:
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        break;
    }
}

void framebufferSizeCallback(GLFWwindow* /*window*/, int width, int height) {
    setViewport(width, height);
}

void windowFocusCallback(GLFWwindow* window, int focused) {
    if (focused == GLFW_FALSE) {
        appOf(window).windowRequests.focusLost = true;
    }
}

void physicalKeyCallback(GLFWwindow* window, int key, int scancode, int action, int modifiers) {
    App& app = appOf(window);
    if (menuKey(app, key, action, modifiers)) {
        return;
    }
    const int defaultKey = toDefaultKey(app.settings.keys, key);
    if (defaultKey >= 0 && app.boundKeyHandler) {
        app.boundKeyHandler(window, defaultKey, scancode, action, modifiers);
    }
}

glm::dvec2 screenCursor(GLFWwindow* window) {
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    return {x * toPixels.x, appOf(window).windowHeight - y * toPixels.y};
}

void mouseButtonCallback(GLFWwindow* window, int button, int action, int /*modifiers*/) {
    App& app = appOf(window);
    const MenuScreens* screens = app.renderer ? app.renderer->menuScreens() : nullptr;
    screenClick(window, button, action,
                ScreenClickTarget{screens, app.sessionState.gameState, app.windowWidth, app.windowHeight,
                                  app.inputState});
}
