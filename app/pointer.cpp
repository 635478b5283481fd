/*
 * Reads and moves the pointer through one stored position while a script is on, and through GLFW
 * otherwise; the state is shared by all windows.
 */
#include "app/pointer.h"

#include <GLFW/glfw3.h>

namespace {

struct ScriptedPointer {
    bool on = false;
    double x = 0.0;
    double y = 0.0;
};

// The window system's callbacks carry no object, and every handler reads the one pointer.
ScriptedPointer scriptedPointer;

} // namespace

void readPointer(GLFWwindow* window, double& x, double& y) {
    if (scriptedPointer.on) {
        x = scriptedPointer.x;
        y = scriptedPointer.y;
        return;
    }
    glfwGetCursorPos(window, &x, &y);
}

void placePointer(GLFWwindow* window, double x, double y) {
    if (scriptedPointer.on) {
        scriptedPointer.x = x;
        scriptedPointer.y = y;
    }
    glfwSetCursorPos(window, x, y);
}

void setPointerScripted(bool scripted) {
    // Switching on again while already on keeps the position, so a repeated call does not throw
    // the pointer back to 0, 0.
    if (scripted && !scriptedPointer.on) {
        scriptedPointer = ScriptedPointer{true, 0.0, 0.0};
    }
    scriptedPointer.on = scripted;
}
