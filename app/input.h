#pragma once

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
