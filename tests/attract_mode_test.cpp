// The title screen's preview without a window: when it starts, what ends it, and which of the
// player's events reach the game meanwhile.

#include "app/attract_mode.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Command = AttractMode::Command;

// Runs the text through the same two steps, parsing and then the demo check. An error is reported
// but does not stop the caller, which then carries on with whatever events were returned; an empty
// list turns the preview off.
std::vector<ScriptEvent> demoEvents(const std::string& text) {
    ScriptParseResult parsed = checkDemoEvents(parseInputScript(text, "demo.txt"), "demo.txt");
    EXPECT_EQ(parsed.error, "");
    return parsed.events;
}

// One frame of the loop: what the preview commands, and the state the game is in afterwards.
struct Frame {
    // In seconds on a clock of the test's own, so no case has to wait.
    double now;
    GameState state;   // the state the frame begins in
    const char* input; // "" or what the player does before the frame: "key", "click", "move", "stick"
    Command expected;
};

struct AttractCase {
    // Becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    double idleSeconds;
    std::vector<Frame> frames;
};

class AttractTimeline : public ::testing::TestWithParam<AttractCase> {};

TEST_P(AttractTimeline, CommandsFollowTheIdleTimeAndThePlayer) {
    // The script lasts 10 seconds, longer than a preview runs in these cases, so a StopDemo here
    // comes from the player or the game state and not from the script's end.
    AttractMode attract(GetParam().idleSeconds, demoEvents("press W\nwait 10\nrelease W\n"));
    for (const Frame& frame : GetParam().frames) {
        SCOPED_TRACE(frame.now);
        // As a std::string the comparisons below go by text and not by pointer. A misspelt word
        // matches no branch and acts like "".
        const std::string input = frame.input;
        if (input == "key") {
            // The calls that report input carry no time. Their effect shows in the following
            // update, which supplies it, so the input has to come before the update of the same
            // frame.
            attract.passKey(GLFW_KEY_W, GLFW_PRESS);
        } else if (input == "click") {
            attract.passClick();
        } else if (input == "move") {
            attract.noteActivity();
        } else if (input == "stick") {
            attract.passStick();
        }
        EXPECT_EQ(attract.update(frame.now, frame.state), frame.expected);
    }
}

constexpr GameState title = GameState::Title;
constexpr GameState playing = GameState::Playing;

// The limit itself counts as reached: a first title frame at 1 with 30 idle seconds starts the
// demo at 31, not at 30.9. Time away from the title moves the start along, so in
// CountsOnlyOnTheTitleScreen the Won frame at 10 leads to a start at 15, although the title first
// shows at 11. Stopping a preview does the same, 6 + 5 = 11. Pointer motion restarts the idle time
// on the title but does not end a running preview.
INSTANTIATE_TEST_SUITE_P(
    AttractMode, AttractTimeline,
    ::testing::Values(AttractCase{"StartsAfterTheIdleTimeOnTheTitle",
                                  30,
                                  {{1, title, "", Command::None},
                                   {30.9, title, "", Command::None},
                                   {31, title, "", Command::StartDemo},
                                   {32, playing, "", Command::None}}},
                      AttractCase{"KeysClicksPointerAndStickMotionRestartTheIdleTime",
                                  5,
                                  {{0, title, "", Command::None},
                                   {4, title, "key", Command::None},
                                   {8, title, "click", Command::None},
                                   {12, title, "move", Command::None},
                                   {16, title, "stick", Command::None},
                                   {20.9, title, "", Command::None},
                                   {21, title, "", Command::StartDemo}}},
                      AttractCase{"CountsOnlyOnTheTitleScreen",
                                  5,
                                  {{0, playing, "", Command::None},
                                   {10, GameState::Won, "", Command::None},
                                   {11, title, "", Command::None},
                                   {14.9, title, "", Command::None},
                                   {15, title, "", Command::StartDemo}}},
                      AttractCase{"AKeyEndsThePreviewAndTheIdleTimeStartsAgain",
                                  5,
                                  {{0, title, "", Command::None},
                                   {5, title, "", Command::StartDemo},
                                   {6, playing, "key", Command::StopDemo},
                                   {10.9, title, "", Command::None},
                                   {11, title, "", Command::StartDemo}}},
                      AttractCase{"AClickEndsIt",
                                  1,
                                  {{0, title, "", Command::None},
                                   {1, title, "", Command::StartDemo},
                                   {2, playing, "click", Command::StopDemo}}},
                      AttractCase{"AStickOfThePadEndsIt",
                                  1,
                                  {{0, title, "", Command::None},
                                   {1, title, "", Command::StartDemo},
                                   {2, playing, "stick", Command::StopDemo}}},
                      AttractCase{"ARunThatLeftPlayEndsIt",
                                  1,
                                  {{0, title, "", Command::None},
                                   {1, title, "", Command::StartDemo},
                                   {2, GameState::Won, "", Command::StopDemo}}},
                      AttractCase{"PointerMotionDoesNotEndIt",
                                  1,
                                  {{0, title, "", Command::None},
                                   {1, title, "", Command::StartDemo},
                                   {2, playing, "move", Command::None}}},
                      AttractCase{
                          "ZeroIsOff", 0, {{0, title, "", Command::None}, {1000, title, "", Command::None}}}),
    [](const ::testing::TestParamInfo<AttractCase>& info) { return std::string(info.param.name); });

TEST(AttractMode, WithoutADemoItIsOff) {
    // The idle time is valid here, so the empty event list alone must switch the preview off.
    AttractMode attract(1.0, {});
    EXPECT_FALSE(attract.enabled());
    EXPECT_EQ(attract.update(0.0, title), Command::None);
    EXPECT_EQ(attract.update(100.0, title), Command::None);
}

TEST(AttractMode, TheDemoPlaysFromItsStartEachTimeAndItsEndStopsIt) {
    AttractMode attract(1.0, demoEvents("press W\nwait 0.5\nrelease W\n"));
    std::vector<ScriptAction> actions;
    // The same vector is passed in each time without being cleared, so advanceDemo has to replace
    // its contents rather than append. A failed ASSERT leaves just this lambda, not the test.
    auto expectOne = [&](double now, ScriptAction::Kind kind) {
        attract.advanceDemo(now, actions);
        ASSERT_EQ(actions.size(), 1u) << now;
        EXPECT_EQ(actions[0].kind, kind) << now;
    };
    EXPECT_EQ(attract.update(0.0, title), Command::None);
    EXPECT_EQ(attract.update(1.0, title), Command::StartDemo);
    // The times are multiples of a quarter second, which a double holds exactly, so the
    // half-second wait has surely passed at 1.75.
    expectOne(1.25, ScriptAction::Kind::KeyDown);
    expectOne(1.75, ScriptAction::Kind::KeyUp);
    // The release was the script's last event. With no input and the game still in play, the end
    // of the script alone has to bring the stop.
    EXPECT_EQ(attract.update(1.75, playing), Command::StopDemo);
    EXPECT_FALSE(attract.playing());
    // The vector still holds the KeyUp from before, so finding it empty proves that a call on the
    // title clears it.
    attract.advanceDemo(2.0, actions);
    EXPECT_TRUE(actions.empty()) << "nothing plays on the title";
    // The idle time runs from the stop at 1.75, so one second later is 2.75 and 2.5 is too early.
    EXPECT_EQ(attract.update(2.5, title), Command::None);
    EXPECT_EQ(attract.update(2.75, title), Command::StartDemo);
    // A press again and not a leftover release: the second preview begins at the script's first
    // event.
    expectOne(3.0, ScriptAction::Kind::KeyDown);
}

// The frame loop sleeps on a still title until the preview is due, and only then.
TEST(AttractMode, TheDemoIsDueOnlyWhileTheTitleCountsItsIdleTime) {
    // Infinity stands for no due time, so a caller can take the minimum with its other deadlines
    // without a special case.
    constexpr double never = std::numeric_limits<double>::infinity();
    // There is a demo here, so the idle time of zero is what switches the preview off.
    AttractMode off(0.0, demoEvents("wait 1\n"));
    off.update(0.0, title);
    EXPECT_EQ(off.demoDueAt(), never);

    AttractMode attract(5.0, demoEvents("press W\nwait 10\n"));
    attract.update(2.0, title);
    EXPECT_DOUBLE_EQ(attract.demoDueAt(), 7.0) << "counting from the title's first frame";
    // In play without a preview having been started, as when the player begins a game.
    attract.update(3.0, playing);
    EXPECT_EQ(attract.demoDueAt(), never) << "not on the title";
    attract.update(4.0, title);
    // The click comes after the update at 4 but is dated by the next one, so the demo is due at 6
    // + 5 = 11 and not at 4 + 5 = 9.
    attract.passClick();
    attract.update(6.0, title);
    EXPECT_DOUBLE_EQ(attract.demoDueAt(), 11.0) << "the click started the idle time again";
    ASSERT_EQ(attract.update(11.0, title), Command::StartDemo);
    // The update has just returned StartDemo and has not seen the playing state yet; the due time
    // must be gone already.
    EXPECT_EQ(attract.demoDueAt(), never) << "playing";
}

// The player's key events while the preview plays and after it: the key that ends it does nothing else.
TEST(AttractMode, TheKeyThatEndsThePreviewIsSwallowedUpToItsRelease) {
    struct Event {
        int key;
        int action;
        // The result expected from passKey: true if the game may see the event.
        bool passes;
    };
    // The wait of 60 seconds outlasts the test, so the script cannot end the preview in place of
    // the key.
    AttractMode attract(1.0, demoEvents("wait 60\n"));
    attract.update(0.0, title);
    ASSERT_EQ(attract.update(1.0, title), Command::StartDemo);
    // The Escape press asks for the end, but the preview stops at the next update. Until then the
    // events that follow are withheld as well, whichever key they belong to.
    const Event during[] = {
        {GLFW_KEY_ESCAPE, GLFW_PRESS, false},  // would quit on its release
        {GLFW_KEY_ESCAPE, GLFW_REPEAT, false}, //
        {GLFW_KEY_A, GLFW_PRESS, false},       // pressed and let go at once
        {GLFW_KEY_A, GLFW_RELEASE, false},     //
        {GLFW_KEY_W, GLFW_RELEASE, false},     // held since before the preview
    };
    for (const Event& event : during) {
        EXPECT_EQ(attract.passKey(event.key, event.action), event.passes) << event.key << " " << event.action;
    }
    ASSERT_EQ(attract.update(1.5, playing), Command::StopDemo);
    // Escape is still down when the preview ends, so its repeat and release stay withheld; letting
    // the release through would quit the game. A was already let go during the preview, so its
    // next press passes at once. After its release Escape is an ordinary key again.
    const Event after[] = {
        {GLFW_KEY_ESCAPE, GLFW_REPEAT, false}, {GLFW_KEY_ESCAPE, GLFW_RELEASE, false},
        {GLFW_KEY_A, GLFW_PRESS, true},        {GLFW_KEY_A, GLFW_RELEASE, true},
        {GLFW_KEY_ESCAPE, GLFW_PRESS, true},   {GLFW_KEY_ESCAPE, GLFW_RELEASE, true},
    };
    for (const Event& event : after) {
        EXPECT_EQ(attract.passKey(event.key, event.action), event.passes) << event.key << " " << event.action;
    }
    // Withholding is tied to the key that was held, so a click passes as soon as the preview has
    // stopped.
    EXPECT_TRUE(attract.passClick()) << "a click on the title reaches its buttons";
}

} // namespace
