/*
 * Each read or move looks up the App behind the window's user pointer and uses its stored position
 * while scripting is on, otherwise GLFW's cursor; a null user pointer also means GLFW's.
 */
#include "app/pointer.h"

#include "app/app.h"

#include <GLFW/glfw3.h>

namespace {

ScriptedPointer* scriptedPointerOf(GLFWwindow* window) {
    App* app = static_cast<App*>(glfwGetWindowUserPointer(window));
    return app ? &app->pointer : nullptr;
}

} // namespace

void readPointer(GLFWwindow* window, double& x, double& y) {
    if (const ScriptedPointer* scripted = scriptedPointerOf(window); scripted && scripted->on) {
        x = scripted->x;
        y = scripted->y;
        return;
    }
    glfwGetCursorPos(window, &x, &y);
}

void placePointer(GLFWwindow* window, double x, double y) {
    if (ScriptedPointer* scripted = scriptedPointerOf(window); scripted && scripted->on) {
        scripted->x = x;
        scripted->y = y;
    }
    glfwSetCursorPos(window, x, y);
}

void setPointerScripted(ScriptedPointer& pointer, bool scripted) {
    // Only going from off to on resets the position; a repeated true keeps the script's last
    // place.
    if (scripted && !pointer.on) {
        pointer = ScriptedPointer{true, 0.0, 0.0};
    }
    pointer.on = scripted;
}
