#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The keys whose flag follows the key while it is held.
enum class HeldKey { Forward, Left, Backward, Right, Jump, Interact, FullMap };
inline constexpr std::size_t heldKeyCount = 7;

// What holds a button: the keyboard and the mouse's buttons, or a pad's. An action held by both
// stays held until both let it go.
enum class InputDevice : std::uint8_t { Keys, Pad };

// Presses and releases over frames: whether a button is held, and whether it went down or up in
// this frame. The one place a press is told from a hold: the keys' and mouse buttons' taps, the
// pad's buttons and Interact's fresh press all ask it.
class ButtonEdges {
public:
    static constexpr std::size_t capacity = 32;

    // A press by `device`. A button another device already holds is held on, not pressed again.
    void press(std::size_t button, InputDevice device = InputDevice::Keys);
    // A release by `device`; true when that lets the button go now. A press and its release within
    // one frame still show the button held for the rest of the frame (a quick tap on a slow frame is
    // not lost): endFrame lets it go.
    bool release(std::size_t button, InputDevice device = InputDevice::Keys);
    // A button read by polling (a pad's): the press or release it makes, if any; true when let go.
    bool follow(std::size_t button, bool down, InputDevice device);

    bool held(std::size_t button) const { return button < capacity && holders[button] != 0; }
    // Went down in this frame (once, whichever devices pressed it).
    bool pressed(std::size_t button) const { return button < capacity && (pressedBits >> button & 1u) != 0; }
    // Went up in this frame, or will at its end.
    bool released(std::size_t button) const {
        return button < capacity && (releasedBits >> button & 1u) != 0;
    }
    // Ends the frame: the taps are let go and the next frame starts afresh. Returns the buttons it
    // let go, one bit each.
    std::uint32_t endFrame();

private:
    std::array<std::uint8_t, capacity> holders{};   // one bit per InputDevice
    std::array<std::uint8_t, capacity> tapped{};    // devices whose release waits for the frame's end
    std::array<std::uint8_t, capacity> pressedBy{}; // devices that pressed in this frame
    std::uint32_t pressedBits = 0;
    std::uint32_t releasedBits = 0;
};

// The pointer's travel from one reading to the next, in whole pixels (the look turns by it). The
// first reading after the pointer was captured, or after release(), is only where travel starts:
// where the cursor went while it was free must not turn the view.
struct CursorTravel {
    float x = 0.0f; // right
    float y = 0.0f; // down
};
class PointerTravel {
public:
    CursorTravel travelTo(double x, double y);
    void release() { seen = false; }

private:
    bool seen = false;
    std::int32_t lastX = 0;
    std::int32_t lastY = 0;
};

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
    bool showMap = false;
    bool fullMapHeld = false; // ShowFullMap: the whole map while held
    // Start Game, and Resume on the pause screen.
    bool startClicked = false;
    bool quitClicked = false;
    // Menu on the won, lost and pause screens.
    bool backClicked = false;
    // P was pressed in this frame's events.
    bool pausePressed = false;
    // Where the last click on a screen was, in framebuffer pixels from the bottom edge.
    double cursorX = 0.0;
    double cursorY = 0.0;
    // The mouse's look: the pointer's travel this frame in pixels (x right, y down), spent by the step.
    float cursorTravelX = 0.0f;
    float cursorTravelY = 0.0f;
    // A gamepad's sticks: the walk (x right, y forward, length up to 1, the walking speed) while held,
    // and the turn the look stick asks of this frame in degrees (x right, y up), spent by the step.
    float walkStickX = 0.0f;
    float walkStickY = 0.0f;
    float lookRightDegrees = 0.0f;
    float lookUpDegrees = 0.0f;

    // The held keys' presses and releases, by HeldKey.
    ButtonEdges heldKeys;
};

bool& heldFlag(InputState& input, HeldKey key);
// A press holds the key's flag at once.
void pressHeldKey(InputState& input, HeldKey key, InputDevice device = InputDevice::Keys);
// A release lets the flag go, unless the press came in the same frame or another device still holds
// it: then the next step still sees the key down and endFrameHeldKeys lets it go.
void releaseHeldKey(InputState& input, HeldKey key, InputDevice device = InputDevice::Keys);
// A key that is down or up this step, as a replay hands it in: the press or release it makes.
void holdHeldKey(InputState& input, HeldKey key, bool down);
// The key went down in this frame's events (Interact at a key picks it up once per press).
bool pressedThisFrame(const InputState& input, HeldKey key);
// At the end of every frame: the taps of the frame are let go and the next frame starts afresh.
void endFrameHeldKeys(InputState& input);
