/*
 * Checks how key events turn into input and renderer flags, and which response each event hands
 * back to its caller. A table ties each key to the flag it drives, and the table-driven tests send
 * press, repeat and release through one helper, then compare a snapshot of the flags with a
 * hand-built expectation. The remaining tests cover keys with special rules: Escape, Space, pause,
 * screenshot and Alt+Enter. Order matters around the end-of-frame calls: a held key released
 * before the frame ends still reads as down until that call, while one released in a later frame
 * drops at once.
 */
#include "app/input.h"
#include "app/settings.h"
#include "world/frame_steps.h"
#include "world/session.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Keeps both structs that a key event may change together, so copying one value gives a test an
// independent expected state.
struct Flags {
    InputState input;
    RendererSettings renderer;
};

// One row per key: which flag it drives, and whether it follows the key (held) or toggles on
// press or on release.
enum class Kind { Held, ToggleOnPress, ToggleOnRelease };

// The flag accessor takes the Flags to look in and returns a reference, so one row can read or
// write the same flag in both the actual and the expected state.
struct KeyRow {
    const char* name;
    int key;
    Kind kind;
    std::function<bool&(Flags&)> flag;
    // These two stay None for rows that name no response, so a release of L, T or N is expected to
    // return None whichever way the flag flips.
    KeyResponse releaseWhenOn = KeyResponse::None;  // response to a release that switched it on
    KeyResponse releaseWhenOff = KeyResponse::None; // ... and one that switched it off
};

const KeyRow keyRows[] = {
    {"W", GLFW_KEY_W, Kind::Held, [](Flags& f) -> bool& { return f.input.moveForward; }},
    {"A", GLFW_KEY_A, Kind::Held, [](Flags& f) -> bool& { return f.input.moveLeft; }},
    {"S", GLFW_KEY_S, Kind::Held, [](Flags& f) -> bool& { return f.input.moveBackward; }},
    {"D", GLFW_KEY_D, Kind::Held, [](Flags& f) -> bool& { return f.input.moveRight; }},
    {"Space", GLFW_KEY_SPACE, Kind::Held, [](Flags& f) -> bool& { return f.input.jumpHeld; }},
    {"E", GLFW_KEY_E, Kind::Held, [](Flags& f) -> bool& { return f.input.interactHeld; }},
    {"Tab", GLFW_KEY_TAB, Kind::Held, [](Flags& f) -> bool& { return f.input.fullMapHeld; }},
    {"M", GLFW_KEY_M, Kind::ToggleOnPress, [](Flags& f) -> bool& { return f.input.showMap; }},
    {"L", GLFW_KEY_L, Kind::ToggleOnRelease, [](Flags& f) -> bool& { return f.renderer.drawNormals; }},
    {"T", GLFW_KEY_T, Kind::ToggleOnRelease, [](Flags& f) -> bool& { return f.renderer.drawTexcoords; }},
    {"N", GLFW_KEY_N, Kind::ToggleOnRelease, [](Flags& f) -> bool& { return f.renderer.normalMapping; }},
    {"F1", GLFW_KEY_F1, Kind::ToggleOnRelease, [](Flags& f) -> bool& { return f.renderer.wireframe; },
     KeyResponse::PolygonModeLine, KeyResponse::PolygonModeFill},
    {"F2", GLFW_KEY_F2, Kind::ToggleOnRelease, [](Flags& f) -> bool& { return f.renderer.backfaceCulling; },
     KeyResponse::EnableCullFace, KeyResponse::DisableCullFace},
};

// Every flag the key table can touch, as one comparable value.
std::vector<bool> snapshot(const Flags& f) {
    // The pause flag is not part of this value, so the pause test reads it directly. A new flag
    // must be added to the list below, or the comparisons will not notice it changing.
    const InputState& i = f.input;
    const RendererSettings& r = f.renderer;
    return {i.moveForward,   i.moveLeft,     i.moveBackward, i.moveRight,       i.jumpHeld,
            i.jumpUsed,      i.interactHeld, i.fullMapHeld,  i.showMap,         i.startClicked,
            i.quitClicked,   i.backClicked,  r.wireframe,    r.backfaceCulling, r.drawNormals,
            r.drawTexcoords, r.depthTest,    r.normalMapping};
}

// Passes no modifier keys and so relies on the default argument; the Alt+Enter checks call
// applyKeyEvent themselves.
KeyResponse send(Flags& f, int key, int action) {
    return applyKeyEvent(f.input, f.renderer, key, action);
}

TEST(KeyTable, EveryKeyOnPressRepeatAndRelease) {
    for (const KeyRow& row : keyRows) {
        SCOPED_TRACE(row.name);
        Flags flags;
        // A reference into flags, so it shows the current value after each event, while initial
        // keeps a copy of the starting one.
        bool& flag = row.flag(flags);
        const bool initial = flag;

        // Press.
        Flags expected = flags;
        // A release toggle has no branch here because its press must leave the flags alone. For M
        // the flip belongs to the press, so the release further down expects no further change.
        if (row.kind == Kind::Held) {
            row.flag(expected) = true;
        } else if (row.kind == Kind::ToggleOnPress) {
            row.flag(expected) = !initial;
        }
        EXPECT_EQ(send(flags, row.key, GLFW_PRESS), KeyResponse::None);
        EXPECT_EQ(snapshot(flags), snapshot(expected)) << "after the press";

        // Repeats change nothing.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(send(flags, row.key, GLFW_REPEAT), KeyResponse::None);
        }
        EXPECT_EQ(snapshot(flags), snapshot(expected)) << "after the repeats";
        // Without this call the release below would count as a tap within one frame, and a held
        // flag would still be true when the snapshot is compared.
        endFrameHeldKeys(flags.input); // a frame passes with the key held

        // Release.
        KeyResponse expectedResponse = KeyResponse::None;
        if (row.kind == Kind::Held) {
            row.flag(expected) = false;
        } else if (row.kind == Kind::ToggleOnRelease) {
            row.flag(expected) = !initial;
            // Chosen by the value after the flip: if wireframe starts off, the first F1 release
            // turns it on and must return PolygonModeLine, and the second turns it off and must
            // return PolygonModeFill.
            expectedResponse = row.flag(expected) ? row.releaseWhenOn : row.releaseWhenOff;
        }
        EXPECT_EQ(send(flags, row.key, GLFW_RELEASE), expectedResponse);
        EXPECT_EQ(snapshot(flags), snapshot(expected)) << "after the release";

        // A second press and release flips the toggles back, with the opposite response.
        if (row.kind != Kind::Held) {
            send(flags, row.key, GLFW_PRESS);
            const KeyResponse second = send(flags, row.key, GLFW_RELEASE);
            // Two full presses make two flips, so the flag is back at its starting value whether
            // it toggles on press or on release.
            EXPECT_EQ(flag, initial) << "after the second press and release";
            if (row.kind == Kind::ToggleOnRelease) {
                EXPECT_EQ(second, flag ? row.releaseWhenOn : row.releaseWhenOff);
            }
        }
    }
}

TEST(KeyTable, EscapeClosesOnReleaseOnly) {
    Flags flags;
    const auto before = snapshot(flags);
    // Press and repeat must not ask for the window to close; only the release does, and no flag
    // changes along the way.
    EXPECT_EQ(send(flags, GLFW_KEY_ESCAPE, GLFW_PRESS), KeyResponse::None);
    EXPECT_EQ(send(flags, GLFW_KEY_ESCAPE, GLFW_REPEAT), KeyResponse::None);
    EXPECT_EQ(send(flags, GLFW_KEY_ESCAPE, GLFW_RELEASE), KeyResponse::CloseWindow);
    EXPECT_EQ(snapshot(flags), before);
}

TEST(KeyTable, ReleasingSpaceReArmsTheJumpEvenWhileAirborne) {
    Flags flags;
    send(flags, GLFW_KEY_SPACE, GLFW_PRESS);
    flags.input.jumpUsed = true; // the player controller started a jump
    // Ends the frame with Space down, so the later release takes effect immediately and both jump
    // flags can be checked without another end-of-frame call.
    endFrameHeldKeys(flags.input);
    send(flags, GLFW_KEY_SPACE, GLFW_REPEAT);
    EXPECT_TRUE(flags.input.jumpUsed) << "holding Space must not jump again";
    send(flags, GLFW_KEY_SPACE, GLFW_RELEASE);
    EXPECT_FALSE(flags.input.jumpHeld);
    EXPECT_FALSE(flags.input.jumpUsed);
}

TEST(KeyTable, OtherKeysAndActionsChangeNothing) {
    // Mixes real keys that have no binding with values that are not GLFW keys, such as 0 and 9999;
    // GLFW_KEY_UNKNOWN is -1, so a negative code is covered too.
    const int otherKeys[] = {
        GLFW_KEY_Q, GLFW_KEY_ENTER, GLFW_KEY_F3, GLFW_KEY_UNKNOWN, GLFW_KEY_LEFT_SHIFT, 0, 9999};
    // GLFW defines release, press and repeat as 0, 1 and 2, so 7 and -1 stand for actions outside
    // that range.
    const int actions[] = {GLFW_PRESS, GLFW_REPEAT, GLFW_RELEASE, 7, -1};
    Flags flags;
    // Switching two flags on first means a stray clear shows up in the snapshot as well as a stray
    // set.
    flags.input.moveForward = true;
    flags.renderer.wireframe = true;
    const auto before = snapshot(flags);
    for (int key : otherKeys) {
        for (int action : actions) {
            EXPECT_EQ(send(flags, key, action), KeyResponse::None);
        }
    }
    // Table keys with an action that is neither press nor release.
    for (const KeyRow& row : keyRows) {
        EXPECT_EQ(send(flags, row.key, 7), KeyResponse::None);
    }
    EXPECT_EQ(snapshot(flags), before);
}

TEST(KeyTable, HeldKeysAreIndependent) {
    Flags flags;
    send(flags, GLFW_KEY_W, GLFW_PRESS);
    send(flags, GLFW_KEY_D, GLFW_PRESS);
    // Puts the W release in a later frame than its press, so W drops at once and the check can
    // show that D is untouched.
    endFrameHeldKeys(flags.input);
    send(flags, GLFW_KEY_W, GLFW_RELEASE);
    EXPECT_FALSE(flags.input.moveForward);
    EXPECT_TRUE(flags.input.moveRight);
}

// A press and release that both arrive between two frames: the next step sees the key down, then it
// is let go; the fresh-press rules see the tap exactly once.
TEST(KeyTable, ATapBetweenTwoFramesCountsForTheNextStepThenLetsGo) {
    for (const KeyRow& row : keyRows) {
        if (row.kind != Kind::Held) {
            continue;
        }
        SCOPED_TRACE(row.name);
        Flags flags;
        send(flags, row.key, GLFW_PRESS);
        send(flags, row.key, GLFW_RELEASE);
        EXPECT_TRUE(row.flag(flags)) << "the step of this frame sees it down";
        endFrameInput(flags.input);
        EXPECT_FALSE(row.flag(flags)) << "let go once the frame is over";
        // A second frame end with no new events must leave the key up.
        endFrameInput(flags.input);
        EXPECT_FALSE(row.flag(flags));

        // Pressed again within the same frame, it stays down.
        send(flags, row.key, GLFW_PRESS);
        send(flags, row.key, GLFW_RELEASE);
        // The last press has to cancel the release still waiting for the frame to end; otherwise
        // the call below would drop a key that is physically down.
        send(flags, row.key, GLFW_PRESS);
        endFrameInput(flags.input);
        EXPECT_TRUE(row.flag(flags)) << "still held after press, release, press";
    }
}

TEST(KeyTable, ATappedJumpAndInteractAreEachSeenOnce) {
    Flags flags;
    send(flags, GLFW_KEY_SPACE, GLFW_PRESS);
    send(flags, GLFW_KEY_SPACE, GLFW_RELEASE);
    EXPECT_TRUE(flags.input.jumpHeld);
    // Set by hand because no player step runs here. Since the key is already released, the end of
    // the frame must clear this flag together with jumpHeld.
    flags.input.jumpUsed = true; // the step jumped
    endFrameInput(flags.input);
    EXPECT_FALSE(flags.input.jumpHeld);
    EXPECT_FALSE(flags.input.jumpUsed) << "re-armed for the next tap";

    SessionState session;
    session.gameState = GameState::Playing;
    session.nearKey1 = true;
    send(flags, GLFW_KEY_E, GLFW_PRESS);
    send(flags, GLFW_KEY_E, GLFW_RELEASE);
    // Runs before the frame ends, while the tapped E still reads as held.
    applyInteractionRules(session, flags.input);
    EXPECT_TRUE(session.key1Collected) << "the tap takes the key";
    endFrameInput(flags.input);
    // The second key comes into reach only after the frame has ended, so the earlier tap must not
    // carry over and collect it.
    session.nearKey2 = true;
    applyInteractionRules(session, flags.input);
    EXPECT_FALSE(session.key2Collected) << "one tap, one key";
}

TEST(KeyTable, PausePrintScreenAndAltEnter) {
    Flags flags;
    EXPECT_EQ(send(flags, GLFW_KEY_P, GLFW_PRESS), KeyResponse::None);
    EXPECT_TRUE(flags.input.pausePressed);
    endFrameInput(flags.input);
    EXPECT_FALSE(flags.input.pausePressed) << "seen by one frame";
    // Unlike Escape, F1 and F2, which respond on release, the screenshot is requested on the
    // press.
    EXPECT_EQ(send(flags, GLFW_KEY_F12, GLFW_PRESS), KeyResponse::Screenshot);
    EXPECT_EQ(applyKeyEvent(flags.input, flags.renderer, GLFW_KEY_ENTER, GLFW_PRESS, GLFW_MOD_ALT),
              KeyResponse::ToggleFullscreen);
    // Enter needs both the Alt modifier and a press: without Alt, or on the release with Alt, the
    // response is None, so one keystroke toggles fullscreen once.
    EXPECT_EQ(applyKeyEvent(flags.input, flags.renderer, GLFW_KEY_ENTER, GLFW_PRESS, 0), KeyResponse::None);
    EXPECT_EQ(applyKeyEvent(flags.input, flags.renderer, GLFW_KEY_ENTER, GLFW_RELEASE, GLFW_MOD_ALT),
              KeyResponse::None);
}

} // namespace
