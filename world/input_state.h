#pragma once

// What the player asks of the world. The window system's callbacks (in the app) set these flags;
// the world's steps read them, and the jump latch is the one flag a step writes back.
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
