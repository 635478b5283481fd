/*
 * Turns presses, releases and cursor readings into the flags and travel that a frame's step reads.
 * ButtonEdges keeps one bit per device for each button, and the held-key functions mirror its
 * answers into InputState's flags. A release that follows its press within the frame is only
 * noted, and endFrame carries it out. endFrameHeldKeys must therefore run after the step of every
 * frame, or tapped keys would stay down.
 */
#include "world/input_state.h"

#include "world/truncate.h"

namespace {

std::uint8_t bitOf(InputDevice device) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(device));
}

std::size_t indexOf(HeldKey key) {
    return static_cast<std::size_t>(key);
}

// Called only once no device holds the key any more, so the jump is not re-armed while a second
// device still holds it.
void letGo(InputState& input, HeldKey key) {
    heldFlag(input, key) = false;
    if (key == HeldKey::Jump) {
        // Re-arms the jump even in mid-air: the next press may jump as soon as the body lands.
        input.jumpUsed = false;
    }
}

} // namespace

void ButtonEdges::press(std::size_t button, InputDevice device) {
    if (button >= capacity) {
        return;
    }
    const std::uint8_t bit = bitOf(device);
    // Only the first holder makes a press: with Keys holding (bits 1), a Pad press makes the bits
    // 3 and leaves pressedBits alone.
    if (holders[button] == 0) {
        pressedBits |= 1u << button;
    }
    holders[button] |= bit;
    pressedBy[button] |= bit;
    // A new press cancels this device's waiting release, so press, release, press within one frame
    // leaves the button held into the next.
    tapped[button] &= static_cast<std::uint8_t>(~bit);
}

bool ButtonEdges::release(std::size_t button, InputDevice device) {
    const std::uint8_t bit = bitOf(device);
    if (button >= capacity || (holders[button] & bit) == 0) {
        return false;
    }
    // The holder bit stays set here and false is returned, so the caller keeps the flag up until
    // endFrame clears the bit.
    if ((pressedBy[button] & bit) != 0) {
        tapped[button] |= bit;
        releasedBits |= 1u << button;
        return false;
    }
    holders[button] &= static_cast<std::uint8_t>(~bit);
    if (holders[button] != 0) {
        return false;
    }
    releasedBits |= 1u << button;
    return true;
}

bool ButtonEdges::follow(std::size_t button, bool down, InputDevice device) {
    if (button >= capacity) {
        return false;
    }
    const bool holding = (holders[button] & bitOf(device)) != 0;
    if (down && !holding) {
        press(button, device);
    } else if (!down && holding) {
        return release(button, device);
    }
    return false;
}

std::uint32_t ButtonEdges::endFrame() {
    std::uint32_t letGo = 0;
    for (std::size_t button = 0; button < capacity; ++button) {
        if (tapped[button] == 0) {
            continue;
        }
        // A button is reported only when its last holder goes: with holders 3 and tapped 1,
        // holders becomes 2 and the button stays held.
        const bool wasHeld = holders[button] != 0;
        holders[button] &= static_cast<std::uint8_t>(~tapped[button]);
        if (wasHeld && holders[button] == 0) {
            letGo |= 1u << button;
        }
    }
    tapped = {};
    pressedBy = {};
    pressedBits = 0;
    releasedBits = 0;
    return letGo;
}

CursorTravel PointerTravel::travelTo(double x, double y) {
    const std::int32_t wholeX = truncateTowardZero(x);
    const std::int32_t wholeY = truncateTowardZero(y);
    CursorTravel travel;
    // Travel is the difference of whole readings, so slow movement is not lost: 10.6, 10.9, 11.1
    // gives 0, then 1.
    if (seen) {
        // Widened: the captured cursor's virtual coordinates are unbounded.
        travel.x = static_cast<float>(std::int64_t{wholeX} - lastX);
        travel.y = static_cast<float>(std::int64_t{wholeY} - lastY);
    }
    seen = true;
    lastX = wholeX;
    lastY = wholeY;
    return travel;
}

bool& heldFlag(InputState& input, HeldKey key) {
    switch (key) {
    case HeldKey::Forward:
        return input.moveForward;
    case HeldKey::Left:
        return input.moveLeft;
    case HeldKey::Backward:
        return input.moveBackward;
    case HeldKey::Right:
        return input.moveRight;
    case HeldKey::Jump:
        return input.jumpHeld;
    case HeldKey::FullMap:
        return input.fullMapHeld;
    // Interact leaves the switch for the return below, which also gives a value outside the enum a
    // valid reference.
    case HeldKey::Interact:
        break;
    }
    return input.interactHeld;
}

void pressHeldKey(InputState& input, HeldKey key, InputDevice device) {
    input.heldKeys.press(indexOf(key), device);
    heldFlag(input, key) = true;
}

void releaseHeldKey(InputState& input, HeldKey key, InputDevice device) {
    if (input.heldKeys.release(indexOf(key), device)) {
        letGo(input, key);
    }
}

void holdHeldKey(InputState& input, HeldKey key, bool down) {
    if (input.heldKeys.follow(indexOf(key), down, InputDevice::Keys)) {
        letGo(input, key);
    } else if (down) {
        // Set on every step the key is down, not just at the press; follow returns true only for a
        // key that is up, so the branches cannot conflict.
        heldFlag(input, key) = true;
    }
}

bool pressedThisFrame(const InputState& input, HeldKey key) {
    return input.heldKeys.pressed(indexOf(key));
}

void endFrameHeldKeys(InputState& input) {
    const std::uint32_t letGoNow = input.heldKeys.endFrame();
    for (std::size_t key = 0; key < heldKeyCount; ++key) {
        // Bits are numbered by HeldKey: a tapped Jump, index 4, arrives as 16, and letGo then
        // clears both jumpHeld and jumpUsed.
        if ((letGoNow >> key & 1u) != 0) {
            letGo(input, static_cast<HeldKey>(key));
        }
    }
}
