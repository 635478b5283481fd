#pragma once

struct GLFWwindow;

// The pointer as the game reads it, in window units (while playing, GLFW's unbounded captured
// cursor). It is the window system's pointer, except while a script plays the game (an input
// script, a demo, the title's preview): then only the script places it. The window system ignores a
// pointer placed on a window without input focus, and anyone may move the real one, so a replay
// would otherwise turn and click differently with another window in front.
struct ScriptedPointer {
    bool on = false;
    double x = 0.0;
    double y = 0.0;
};

// The game's window carries its scripted pointer (see appOf); a window without a game reads the
// window system's.
void readPointer(GLFWwindow* window, double& x, double& y);
// Moves the pointer the game reads, and the window system's as far as it lets us.
void placePointer(GLFWwindow* window, double x, double y);
// From true on, only placePointer moves the pointer the game reads; it starts in the top left
// corner, where no button is. False hands it back to the window system.
void setPointerScripted(ScriptedPointer& pointer, bool scripted);
