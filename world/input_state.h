#pragma once

// The keys whose flag follows the key while it is held.
enum class HeldKey { Forward, Left, Backward, Right, Jump, Interact };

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
    bool fullMapHeld = false; // ShowFullMap: the whole map while held
    // Start Game, and Resume on the pause screen.
    bool startClicked = false;
    bool quitClicked = false;
    // Menu on the won, lost and pause screens.
    bool backClicked = false;
    // P was pressed in this frame's events.
    bool pausePressed = false;
    double cursorX = 0.0;
    double cursorY = 0.0;
    // A gamepad's sticks: the walk (x right, y forward, length up to 1, the walking speed) while held,
    // and the turn the look stick asks of this frame in degrees (x right, y up), spent by the step.
    float walkStickX = 0.0f;
    float walkStickY = 0.0f;
    float lookRightDegrees = 0.0f;
    float lookUpDegrees = 0.0f;

    // HeldKey bits: pressed since the last frame ended, and let go again before a step could see it.
    unsigned pressedThisFrame = 0;
    unsigned releaseAfterFrame = 0;
};

bool& heldFlag(InputState& input, HeldKey key);
// A press holds the key's flag at once.
void pressHeldKey(InputState& input, HeldKey key);
// A release lets the flag go, unless the press came in the same frame: then the next step still
// sees the key down (a quick tap on a slow frame is not lost) and endFrameInput lets it go.
void releaseHeldKey(InputState& input, HeldKey key);
// At the end of every frame: the taps of the frame are let go and the next frame starts afresh.
void endFrameHeldKeys(InputState& input);
