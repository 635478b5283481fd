/*
 * Plays short sequences of pointer readings and button events into the input state and compares
 * what a frame would see with tables of expected values. Each table row starts from a fresh object
 * and runs its steps in order, so rows don't depend on each other. The pointer part turns absolute
 * positions into travel between readings. The button part separates being held from being pressed
 * or released in this frame, a difference that only the end of the frame settles. The last test
 * drives the same rules through the named keys and their flags.
 */
#include "world/input_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One thing that happens to the pointer between two playing frames' readings.
struct Reading {
    bool releasedBefore; // the pointer was free (another screen, the focus) before this reading
    double x, y;
    CursorTravel travel; // what the reading hands the look
};

// The readings of a case go in order to one PointerTravel, so each expected travel depends on the
// readings before it.
struct TravelCase {
    const char* name;
    std::vector<Reading> readings;
};

TEST(PointerTravel, TheLookTurnsByTheTravelSinceTheLastCapturedReading) {
    // The travel from -big to big is 4294967294, which an int can't hold, so the subtraction must
    // not be done in int. The expected value is rounded to float in the same way as the result.
    const double big = static_cast<double>(std::numeric_limits<int>::max());
    // Positions are cut before they are subtracted: 0.9 becomes 0 and 10.7 becomes 10, a travel of
    // 10, then -1.5 becomes -1, a travel of -11. Cutting the differences instead would give 9 and
    // -12.
    const TravelCase cases[] = {
        {"the first reading after capture turns nothing", {{false, 937.0, -512.0, {0, 0}}}},
        {"then the travel in whole pixels", {{false, 500, 300, {0, 0}}, {false, 510, 250, {10, -50}}}},
        {"fractions cut toward zero, as the pointer reads",
         {{false, 0.9, -0.9, {0, 0}}, {false, 10.7, -0.5, {10, 0}}, {false, -1.5, 3.2, {-11, 3}}}},
        {"a release (a pause, a screen, the focus) drops the history",
         {{false, 100, 100, {0, 0}}, {true, 5000, -3000, {0, 0}}, {false, 5002, -3001, {2, -1}}}},
        {"(-1, -1) is a place like any other",
         {{false, 100, 100, {0, 0}}, {false, -1, -1, {-101, -101}}, {false, 400, 700, {401, 701}}}},
        {"the unbounded captured cursor does not wrap",
         {{false, -big, 0, {0, 0}}, {false, big, 0, {static_cast<float>(2.0 * big), 0}}}},
        {"a NaN reading is a reading at 0", {{false, 7, 7, {0, 0}}, {false, std::nan(""), 9, {-7, 2}}}},
    };
    for (const TravelCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointerTravel pointer;
        for (const Reading& reading : c.readings) {
            // The release comes before the reading, so that reading only sets a new starting point
            // and gives a travel of zero.
            if (reading.releasedBefore) {
                pointer.release();
            }
            const CursorTravel travel = pointer.travelTo(reading.x, reading.y);
            EXPECT_EQ(travel.x, reading.travel.x);
            EXPECT_EQ(travel.y, reading.travel.y);
        }
    }
}

// What a frame's step sees of one held key, and what the frame's end lets go.
struct Seen {
    // The three are independent: after a press and release within one frame all of them are true.
    bool held, pressed, released;
};

// Keys report changes, while the pad reports whether the button is down, so the pad events go
// through follow() with a level.
enum class Event { KeyDown, KeyUp, PadDown, PadUp, EndFrame };

struct EdgeCase {
    const char* name;
    std::vector<Event> events;
    Seen seen; // after the events
};

TEST(ButtonEdges, PressedThisFrameIsDecidedOnceWhateverTheDevices) {
    using E = Event;
    // Held outlasts a release only when the press came in the same frame. KeyDown, KeyUp still
    // reads held until EndFrame, whereas KeyDown, EndFrame, KeyUp reads not held at once. That way
    // a quick tap isn't lost to the frame's step.
    const EdgeCase cases[] = {
        {"a press is held and pressed in its frame", {E::KeyDown}, {true, true, false}},
        {"and only held in the next", {E::KeyDown, E::EndFrame}, {true, false, false}},
        {"a press and release within one frame still counts, once",
         {E::KeyDown, E::KeyUp},
         {true, true, true}},
        {"and is let go when the frame ends", {E::KeyDown, E::KeyUp, E::EndFrame}, {false, false, false}},
        {"a tap, let go, then pressed again in the next frame is a fresh press",
         {E::KeyDown, E::KeyUp, E::EndFrame, E::KeyDown},
         {true, true, false}},
        {"a release and a new press within one frame is a fresh press",
         {E::KeyDown, E::EndFrame, E::KeyUp, E::KeyDown},
         {true, true, true}},
        {"a release in a later frame lets go at once",
         {E::KeyDown, E::EndFrame, E::KeyUp},
         {false, false, true}},
        {"pad and key on the same action: one press", {E::KeyDown, E::PadDown}, {true, true, false}},
        {"held while either still holds it",
         {E::KeyDown, E::PadDown, E::EndFrame, E::KeyUp},
         {true, false, false}},
        {"let go when both have",
         {E::KeyDown, E::PadDown, E::EndFrame, E::KeyUp, E::PadUp},
         {false, false, true}},
        {"the pad taking over a held key is no new press",
         {E::KeyDown, E::EndFrame, E::PadDown},
         {true, false, false}},
        {"a release of what was never pressed changes nothing", {E::KeyUp, E::PadUp}, {false, false, false}},
        {"a pad that still holds after the key's tap",
         {E::PadDown, E::KeyDown, E::KeyUp, E::EndFrame},
         {true, false, false}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonEdges edges;
        for (const Event event : c.events) {
            switch (event) {
            case E::KeyDown:
                edges.press(3, InputDevice::Keys);
                break;
            case E::KeyUp:
                edges.release(3, InputDevice::Keys);
                break;
            case E::PadDown:
                edges.follow(3, true, InputDevice::Pad);
                break;
            case E::PadUp:
                edges.follow(3, false, InputDevice::Pad);
                break;
            case E::EndFrame:
                edges.endFrame();
                break;
            }
        }
        EXPECT_EQ(edges.held(3), c.seen.held);
        EXPECT_EQ(edges.pressed(3), c.seen.pressed);
        EXPECT_EQ(edges.released(3), c.seen.released);
        // Button 2 gets no events, so any mark on it would mean that the buttons share state.
        EXPECT_FALSE(edges.held(2) || edges.pressed(2) || edges.released(2)) << "a button beside it";
    }
    // Buttons beyond the set are no buttons.
    ButtonEdges edges;
    // The capacity itself is the first index out of range. A press there must leave no mark, and
    // the release reports that nothing changed.
    edges.press(ButtonEdges::capacity);
    EXPECT_FALSE(edges.release(ButtonEdges::capacity));
    EXPECT_FALSE(edges.held(ButtonEdges::capacity) || edges.pressed(ButtonEdges::capacity));
}

// The held keys' flags and the jump latch ride on the same edges.
TEST(ButtonEdges, HeldKeysKeepTheirFlagsAndTheJumpLatchInStep) {
    InputState input;
    pressHeldKey(input, HeldKey::Jump, InputDevice::Pad);
    pressHeldKey(input, HeldKey::Jump, InputDevice::Keys);
    // Set by hand in place of the step. The frame then ends before the releases, since a release
    // in the frame of the press would leave the key held until that frame's end.
    input.jumpUsed = true; // the step jumped
    endFrameHeldKeys(input);
    releaseHeldKey(input, HeldKey::Jump, InputDevice::Keys);
    EXPECT_TRUE(input.jumpHeld) << "the pad still holds it";
    EXPECT_TRUE(input.jumpUsed) << "holding on must not jump again";
    releaseHeldKey(input, HeldKey::Jump, InputDevice::Pad);
    EXPECT_FALSE(input.jumpHeld);
    EXPECT_FALSE(input.jumpUsed) << "letting go re-arms the jump";

    // A tap of E within one frame: the step sees it held and fresh; the frame's end lets it go.
    pressHeldKey(input, HeldKey::Interact);
    releaseHeldKey(input, HeldKey::Interact);
    EXPECT_TRUE(input.interactHeld);
    EXPECT_TRUE(pressedThisFrame(input, HeldKey::Interact));
    endFrameHeldKeys(input);
    EXPECT_FALSE(input.interactHeld);

    // A replay's levels: a level held on is one press.
    holdHeldKey(input, HeldKey::Forward, true);
    EXPECT_TRUE(input.moveForward && pressedThisFrame(input, HeldKey::Forward));
    endFrameHeldKeys(input);
    // The same level again after the frame's end keeps the key held but isn't a new press, so a
    // replay may repeat its levels on each frame.
    holdHeldKey(input, HeldKey::Forward, true);
    EXPECT_TRUE(input.moveForward);
    EXPECT_FALSE(pressedThisFrame(input, HeldKey::Forward));
    holdHeldKey(input, HeldKey::Forward, false);
    EXPECT_FALSE(input.moveForward);
}

} // namespace
