/*
 * Keeps a key's held flag up until the frame ends, however short the tap. Presses and early
 * releases are noted as bits in two masks, and endFrameHeldKeys carries out the postponed releases
 * before clearing both.
 */
#include "world/input_state.h"

#include <initializer_list>

namespace {

unsigned bit(HeldKey key) {
    return 1u << static_cast<unsigned>(key);
}

void letGo(InputState& input, HeldKey key) {
    heldFlag(input, key) = false;
    if (key == HeldKey::Jump) {
        // Re-arms the jump even in mid-air: the next press may jump as soon as the body lands.
        input.jumpUsed = false;
    }
}

} // namespace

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
    case HeldKey::Interact:
        // Leaves the switch for the return below it, so every path yields a reference.
        break;
    }
    return input.interactHeld;
}

void pressHeldKey(InputState& input, HeldKey key) {
    heldFlag(input, key) = true;
    input.pressedThisFrame |= bit(key);
    // A new press cancels a release still waiting: press, release, press within one frame leaves
    // the key down afterwards.
    input.releaseAfterFrame &= ~bit(key);
}

void releaseHeldKey(InputState& input, HeldKey key) {
    if ((input.pressedThisFrame & bit(key)) != 0) {
        input.releaseAfterFrame |= bit(key);
        return;
    }
    letGo(input, key);
}

void endFrameHeldKeys(InputState& input) {
    for (HeldKey key : {HeldKey::Forward, HeldKey::Left, HeldKey::Backward, HeldKey::Right, HeldKey::Jump,
                        HeldKey::Interact}) {
        if ((input.releaseAfterFrame & bit(key)) != 0) {
            letGo(input, key);
        }
    }
    input.pressedThisFrame = 0;
    input.releaseAfterFrame = 0;
}
