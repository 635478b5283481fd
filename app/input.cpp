#include "app/input.h"

#include "app/app_state.h"
#include "app/settings.h"
#include "render/menu_screens.h"
#include "render/renderer.h"

#include <GLFW/glfw3.h>

namespace {

KeyResponse onPress(InputState& input, int key) {
    switch (key) {
    case GLFW_KEY_W:
        input.moveForward = true;
        break;
    case GLFW_KEY_A:
        input.moveLeft = true;
        break;
    case GLFW_KEY_S:
        input.moveBackward = true;
        break;
    case GLFW_KEY_D:
        input.moveRight = true;
        break;
    case GLFW_KEY_SPACE:
        input.jumpHeld = true;
        break;
    case GLFW_KEY_E:
        input.interactHeld = true;
        break;
    case GLFW_KEY_M:
        input.showMap = !input.showMap;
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
        input.moveForward = false;
        break;
    case GLFW_KEY_A:
        input.moveLeft = false;
        break;
    case GLFW_KEY_S:
        input.moveBackward = false;
        break;
    case GLFW_KEY_D:
        input.moveRight = false;
        break;
    case GLFW_KEY_SPACE:
        // Re-arms the jump even in mid-air: the next press may jump as soon as the body lands.
        input.jumpHeld = false;
        input.jumpUsed = false;
        break;
    case GLFW_KEY_E:
        input.interactHeld = false;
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

KeyResponse applyKeyEvent(InputState& input, RendererSettings& renderer, int key, int action) {
    if (action == GLFW_PRESS) {
        return onPress(input, key);
    }
    if (action == GLFW_RELEASE) {
        return onRelease(input, renderer, key);
    }
    return KeyResponse::None;
}

void keyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int /*modifiers*/) {
    switch (applyKeyEvent(inputState, rendererSettings, key, action)) {
    case KeyResponse::None:
        break;
    case KeyResponse::PolygonModeLine:
    case KeyResponse::PolygonModeFill:
        setWireframe(rendererSettings.wireframe);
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

void mouseButtonCallback(GLFWwindow* window, int button, int action, int /*modifiers*/) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) {
        return;
    }
    glfwGetCursorPos(window, &inputState.cursorX, &inputState.cursorY);
    // Flip with the height the frames have been drawn at, before this click re-reads it.
    inputState.cursorY = windowHeight - inputState.cursorY;

    const auto* screens = static_cast<const MenuScreens*>(glfwGetWindowUserPointer(window));
    if (!screens) {
        return;
    }
    glfwGetWindowSize(window, &windowWidth, &windowHeight);
    screens->applyClick(sessionState.gameState, inputState.cursorX, inputState.cursorY,
                        static_cast<float>(windowWidth), static_cast<float>(windowHeight), inputState);
}
