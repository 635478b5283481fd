#include "app/input.h"

#include "app/app_state.h"
#include "app/demo_input.h"
#include "app/pointer.h"
#include "app/settings.h"
#include "render/menu_screens.h"
#include "render/renderer.h"

#include <GLFW/glfw3.h>

namespace {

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
    default:
        return false;
    }
}

KeyResponse onPress(InputState& input, Action action) {
    switch (action) {
    case Action::ToggleMap:
        input.showMap = !input.showMap;
        break;
    case Action::Pause:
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

KeyResponse applyAction(InputState& input, RendererSettings& renderer, Action action, bool press) {
    HeldKey held = HeldKey::Forward;
    if (heldAction(action, held)) {
        if (press) {
            pressHeldKey(input, held);
        } else {
            releaseHeldKey(input, held);
        }
        return KeyResponse::None;
    }
    return press ? onPress(input, action) : onRelease(renderer, action);
}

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

void actOn(GLFWwindow* window, Action action, bool press) {
    if (action == Action::Escape && escapePausesRun && sessionState.gameState == GameState::Playing) {
        if (!press) {
            inputState.pausePressed = true;
        }
        return;
    }
    switch (applyAction(inputState, rendererSettings, action, press)) {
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

ButtonClicks& screenButtonClicks() {
    static ButtonClicks clicks = [] {
        ButtonClicks made;
        made.holdQuitAfterMenu(static_cast<int>(ScreenAction::Back), static_cast<int>(ScreenAction::Quit),
                               static_cast<int>(GameState::Title));
        return made;
    }();
    return clicks;
}

void mouseButtonCallback(GLFWwindow* window, int button, int action, int modifiers) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || (action != GLFW_PRESS && action != GLFW_RELEASE)) {
        return;
    }
    double x = 0.0, y = 0.0;
    readPointer(window, x, y);
    // The cursor comes in window units, the screens are laid out in framebuffer pixels: they differ
    // on HiDPI screens.
    const glm::dvec2 toPixels = framebufferPerWindowUnit(window);
    // Flip with the height the frames have been drawn at, before this click re-reads it; its release
    // flips as its press did, so that both land on the same button.
    static int pressFlipHeight = 0;
    if (action == GLFW_PRESS) {
        pressFlipHeight = windowHeight;
    }
    inputState.cursorX = x * toPixels.x;
    inputState.cursorY = pressFlipHeight - y * toPixels.y;

    const auto* screens = static_cast<const MenuScreens*>(glfwGetWindowUserPointer(window));
    if (!screens) {
        return;
    }
    glfwGetFramebufferSize(window, &windowWidth, &windowHeight);
    const GameState state = sessionState.gameState;
    const ScreenLayout layout =
        screens->layoutFor(state, static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    const ScreenLine* under = screens->hoveredButton(layout, inputState.cursorX, inputState.cursorY);
    const int target = under ? static_cast<int>(under->action) : ButtonClicks::noButton;
    ButtonClicks& clicks = screenButtonClicks();
    if (action == GLFW_PRESS) {
        clicks.press(static_cast<int>(state), target, glfwGetTime(),
                     (modifiers & scriptedClickModifier) == 0);
        return;
    }
    const int acted = clicks.release(static_cast<int>(state), target, glfwGetTime());
    if (acted != ButtonClicks::noButton) {
        pressScreenAction(static_cast<ScreenAction>(acted), inputState);
    }
}
