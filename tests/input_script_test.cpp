/*
 * Checks the text scripts that stand in for a player's input, from parsing through playing to
 * recording, and then the figures of a frame benchmark. Text becomes a list of events or a single
 * error; a player turns the events into actions as the clock is advanced frame by frame; a
 * recorder writes input back as text that must replay the same. Many tests therefore run a full
 * circle: record, load, play and compare. Times are passed in by the tests, so nothing waits for a
 * real clock. The failure tests use temporary files and, where limits of the process are changed,
 * a child process.
 */
#include "app/benchmark.h"
#include "app/demo_input.h"
#include "app/input_script.h"
#include "app/run_outcome.h"
#include "support/process.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

namespace {

// The error is the whole expected message, compared exactly, so changing the wording or the list
// of keys means changing these rows too.
struct BadScript {
    const char* text;
    const char* error;
};

class MalformedScriptTest : public ::testing::TestWithParam<BadScript> {};

// A script with any error yields no events at all, so the good lines before the bad one can't be
// played by mistake.
TEST_P(MalformedScriptTest, NamesTheFileLineAndProblem) {
    const auto result = parseInputScript(GetParam().text, "demo.txt");
    EXPECT_TRUE(result.events.empty());
    EXPECT_EQ(result.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    InputScript, MalformedScriptTest,
    ::testing::Values(
        BadScript{
            "jump\n",
            "demo.txt:1: unknown command 'jump' (commands: wait frames press release tap mouse click pad)"},
        BadScript{"# fine\n\npress Q\n",
                  "demo.txt:3: unknown key 'Q' (keys: W A S D SPACE E M L T N P ESCAPE F1 F2 F12)"},
        BadScript{"wait\n", "demo.txt:1: 'wait' takes one number of seconds, 0 or more"},
        BadScript{"seed -3\n", "demo.txt:1: 'seed' takes one whole number from 0 to 4294967295"},
        BadScript{"seed 7 8\n", "demo.txt:1: 'seed' takes one whole number from 0 to 4294967295"},
        BadScript{"wait 1\nseed 7\n", "demo.txt:2: 'seed' belongs before the script's first event, once"},
        BadScript{"seed 7\nseed 7\n", "demo.txt:2: 'seed' belongs before the script's first event, once"},
        BadScript{"wait -1\n", "demo.txt:1: 'wait' takes one number of seconds, 0 or more"},
        BadScript{"wait 1s\n", "demo.txt:1: 'wait' takes one number of seconds, 0 or more"},
        BadScript{"wait nan\n", "demo.txt:1: 'wait' takes one number of seconds, 0 or more"},
        BadScript{
            "wait 1e300\n",
            "demo.txt:1: 'wait 1e300' is longer than a script may wait: at most 604800 seconds (a week)"},
        BadScript{"wait 604800.5\n", "demo.txt:1: 'wait 604800.5' is longer than a script may wait: at most "
                                     "604800 seconds (a week)"},
        BadScript{"frames 2.5\n", "demo.txt:1: 'frames' takes one whole number of frames, 0 or more"},
        BadScript{"mouse 10\n", "demo.txt:1: 'mouse' takes two numbers (pixels)"},
        BadScript{"click 1 2 3\n", "demo.txt:1: 'click' takes two numbers (pixels)"},
        BadScript{"press W extra\n", "demo.txt:1: 'press' takes one key name"},
        BadScript{"pad\n",
                  "demo.txt:1: unknown pad event '' (pad events: connect disconnect press release tap axis)"},
        BadScript{
            "pad plug\n",
            "demo.txt:1: unknown pad event 'plug' (pad events: connect disconnect press release tap axis)"},
        BadScript{"pad connect now\n", "demo.txt:1: 'pad connect' takes nothing more"},
        BadScript{"pad press\n", "demo.txt:1: 'pad press' takes one gamepad button name"},
        BadScript{
            "pad tap Z\n",
            "demo.txt:1: unknown gamepad button 'Z' (buttons: A B X Y LEFT_BUMPER RIGHT_BUMPER BACK START "
            "GUIDE LEFT_THUMB RIGHT_THUMB DPAD_UP DPAD_RIGHT DPAD_DOWN DPAD_LEFT)"},
        BadScript{"pad axis LEFT_Z 0\n",
                  "demo.txt:1: unknown gamepad axis 'LEFT_Z' (axes: LEFT_X LEFT_Y RIGHT_X "
                  "RIGHT_Y LEFT_TRIGGER RIGHT_TRIGGER)"},
        BadScript{"pad axis LEFT_X 1.5\n",
                  "demo.txt:1: 'pad axis' takes an axis name and a number from -1 to 1"},
        BadScript{"pad axis LEFT_X nan\n",
                  "demo.txt:1: 'pad axis' takes an axis name and a number from -1 to 1"},
        BadScript{"pad axis LEFT_X\n",
                  "demo.txt:1: 'pad axis' takes an axis name and a number from -1 to 1"}));

// A demo plays in a run the game starts, in any window at any step: only waits, motion and the run's keys.
TEST(InputScriptTest, ADemoHoldsOnlyWaitsMouseMotionAndTheRunsKeys) {
    // An empty error means that the script is accepted as a demo. The last row fails in the parser
    // already, and its message must come through the demo check unchanged, with the full list of
    // keys.
    const std::pair<const char*, std::string> cases[] = {
        {"wait 0.5\npress w\nmouse -3 4\ntap SPACE\nrelease W\ntap E\npress A\npress S\npress D\n", ""},
        {"wait 1\nclick 10 10\n",
         "demo.txt:2: a demo has no clicks: the game starts its run, and it fits any window"},
        {"frames 2\n",
         "demo.txt:1: a demo waits in seconds ('wait'), so that any frame step plays it the same"},
        {"# turn\nmouse 1 0\ntap ESCAPE\n", "demo.txt:3: a demo uses only the keys W A S D SPACE E"},
        {"press M\n", "demo.txt:1: a demo uses only the keys W A S D SPACE E"},
        {"wait 1\npad connect\n", "demo.txt:2: a demo uses the keys and the mouse, not a gamepad"},
        {"press Q\n", "demo.txt:1: unknown key 'Q' (keys: W A S D SPACE E M L T N P ESCAPE F1 F2 F12)"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        const ScriptParseResult result = checkDemoEvents(parseInputScript(text, "demo.txt"), "demo.txt");
        EXPECT_EQ(result.error, error);
        // Events and error exclude each other: either there are events and no error, or an error
        // and no events.
        EXPECT_EQ(result.events.empty(), !error.empty());
    }
    // Only the waits count: 0.5 + 1.25 = 1.75. The three frames have no fixed length in seconds
    // and add nothing.
    EXPECT_DOUBLE_EQ(scriptSeconds(parseInputScript("wait 0.5\npress W\nwait 1.25\nframes 3\n", "x").events),
                     1.75);
}

TEST(InputScriptTest, MissingFileIsRefusedWithItsName) {
    const auto result = loadInputScript("/nonexistent/demo.txt");
    EXPECT_EQ(result.error, "/nonexistent/demo.txt: cannot open the script: No such file or directory");
}

// Files that are no script: each is refused at once with one line, never read without end
// (/dev/zero), never waited on (a FIFO without a writer), never taken as an empty script.
TEST(InputScriptTest, OnlyRegularFilesWithinTheSizeLimitAreRead) {
    TempTree tree;
    const std::string folder = tree.makeDirectory("a_folder");
    const std::string fifo = tree.path("a_fifo");
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that opened it
    // plainly would hang this test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = tree.write("big.txt", "");
    // Growing the file with truncate gives it the size without writing 8 MiB. This one is a byte
    // over the limit and the next is exactly at it, so both sides of the boundary are tested.
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(maxScriptBytes) + 1), 0);
    const std::string fits = tree.write("fits.txt", "");
    ASSERT_EQ(truncate(fits.c_str(), static_cast<off_t>(maxScriptBytes)), 0); // all blanks: NUL bytes

    struct Case {
        std::string path;
        std::string error; // empty: the file is read
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero: a character device, not a regular file; scripts are read from regular "
                      "files only"},
        {fifo, fifo + ": a FIFO, not a regular file; scripts are read from regular files only"},
        {folder, folder + ": a directory, not a regular file; scripts are read from regular files only"},
        {big, big + ": larger than 8 MiB, the limit for a script"},
        {fits, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = loadInputScript(c.path);
        if (c.error.empty()) {
            // Read through to the parser, which names the first line of NUL bytes.
            EXPECT_EQ(result.error.rfind(c.path + ":1: unknown command", 0), 0u) << result.error;
        } else {
            EXPECT_EQ(result.error, c.error);
        }
    }
}

// Old scripts name no cave and play the shipped one; a header may name another.
TEST(InputScriptTest, AHeaderMayNameTheCaveItPlays) {
    // A script without a seed line has no value at all, which differs from one that asks for seed
    // 0.
    EXPECT_FALSE(parseInputScript("# old\nwait 1\npress W\n", "old.txt").seed.has_value());
    const ScriptParseResult named = parseInputScript("# new\nseed 2027\nwait 1\npress W\n", "new.txt");
    ASSERT_TRUE(named.error.empty()) << named.error;
    ASSERT_TRUE(named.seed.has_value());
    EXPECT_EQ(*named.seed, 2027u);
    // The seed is kept beside the events and not among them, so only the wait and the press are
    // counted.
    EXPECT_EQ(named.events.size(), 2u);
}

TEST(InputScriptTest, AByteOrderMarkAtTheStartIsSkipped) {
    // In C++ a hex escape takes in all hex digits that follow it. The word after the mark must not
    // start with a letter from a to f, or the literal would have to be split.
    const auto marked = parseInputScript("\xEF\xBB\xBFpress W\nwait 1\n", "bom.txt");
    ASSERT_TRUE(marked.error.empty()) << marked.error;
    ASSERT_EQ(marked.events.size(), 2u);
    EXPECT_EQ(marked.events[0].key, GLFW_KEY_W);
    // The mark doesn't shift the line numbers that errors report.
    EXPECT_EQ(marked.events[0].line, 1);

    // Only at the very start: elsewhere the bytes are part of a word like any other.
    const auto later = parseInputScript("press W\n\xEF\xBB\xBFwait 1\n", "bom.txt");
    EXPECT_EQ(later.error.rfind("bom.txt:2: unknown command", 0), 0u) << later.error;
}

// Where --record_input may write: refused before anything is written, so the file the player
// named is never harmed.
TEST(DemoInputFiles, ARecordingMustBeARegularFileOtherThanTheScript) {
    TempTree tree;
    const std::string script = tree.write("demo.txt", "press W\n");
    const std::string link = tree.path("link_to_demo.txt");
    // The link has another name but leads to the same file, so comparing the two paths as text
    // wouldn't catch it.
    ASSERT_EQ(symlink(script.c_str(), link.c_str()), 0);
    const std::string folder = tree.makeDirectory("folder");
    const std::string sameFileLine = ": the same file for --input_script and --record_input; the recording "
                                     "would overwrite the script";
    struct Case {
        std::string recording;
        std::string error;
    };
    const Case cases[] = {
        {script, script + sameFileLine},
        {link, link + sameFileLine},
        {folder, folder + ": a directory, not a regular file; recordings are written to regular files only"},
        {"/dev/full",
         "/dev/full: a character device, not a regular file; recordings are written to regular files only"},
        {tree.path("no_folder/rec.txt"),
         tree.path("no_folder/rec.txt") + ": cannot write the input recording: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recording);
        DemoInput demo;
        std::string error;
        // The script has to be loaded first, since openRecording compares the recording's file
        // with it.
        ASSERT_TRUE(demo.loadScript(script, error)) << error;
        EXPECT_FALSE(demo.openRecording(c.recording, error));
        EXPECT_EQ(error, c.error);
    }
    // Read after all the refused attempts, because merely opening the script for writing could
    // have emptied it.
    std::ifstream kept(script);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "press W\n")
        << "the script is untouched";

    // The counterpart to the refusals: a new name in an existing folder is accepted with the same
    // script loaded.
    DemoInput demo;
    std::string error;
    ASSERT_TRUE(demo.loadScript(script, error)) << error;
    EXPECT_TRUE(demo.openRecording(tree.path("new_recording.txt"), error)) << error;
}

TEST(InputScriptTest, ParsesEveryCommandWithCommentsAndCaseInsensitiveKeys) {
    const auto result = parseInputScript("click 1210 190 # start\npress w\nwait 0.5\nmouse -3 4\ntap space\n"
                                         "frames 2\nrelease W\n",
                                         "x");
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_EQ(result.events.size(), 7u);
    EXPECT_EQ(result.events[0].kind, ScriptEvent::Kind::Click);
    EXPECT_EQ(result.events[1].key, GLFW_KEY_W);
    EXPECT_DOUBLE_EQ(result.events[2].seconds, 0.5);
    EXPECT_DOUBLE_EQ(result.events[3].x, -3.0);
    EXPECT_EQ(result.events[4].key, GLFW_KEY_SPACE);
    EXPECT_EQ(result.events[5].frames, 2);
    EXPECT_EQ(result.events[6].line, 7);
}

// Replays a script at a fixed 0.1 s per frame and lists what each frame fed in.
std::vector<std::string> replay(const std::string& script, int frameCount) {
    // The events are copied out of the temporary parse result or moved from it, and an error isn't
    // checked: a script with a mistake would replay as empty frames.
    ScriptPlayer player(parseInputScript(script, "x").events);
    std::vector<ScriptAction> actions;
    std::vector<std::string> frames;
    for (int frame = 0; frame < frameCount; ++frame) {
        // advance() replaces the contents of actions on each call. Were they only added to, every
        // frame's text would repeat the frames before it.
        player.advance(frame * 0.1, actions);
        std::ostringstream text;
        for (const auto& action : actions) {
            switch (action.kind) {
            case ScriptAction::Kind::KeyDown:
                // Keys and pad buttons share the signs + and -, so only the name tells them apart,
                // and a test that mixed both would need distinct names.
                text << "+" << nameFromKey(action.key) << " ";
                break;
            case ScriptAction::Kind::KeyUp:
                text << "-" << nameFromKey(action.key) << " ";
                break;
            case ScriptAction::Kind::Mouse:
                text << "m" << action.x << "," << action.y << " ";
                break;
            case ScriptAction::Kind::Click:
                text << "c" << action.x << "," << action.y << " ";
                break;
            case ScriptAction::Kind::PadConnect:
                text << "pad+ ";
                break;
            case ScriptAction::Kind::PadDisconnect:
                text << "pad- ";
                break;
            case ScriptAction::Kind::PadDown:
                text << "+" << gamepadButtonName(action.key) << " ";
                break;
            case ScriptAction::Kind::PadUp:
                text << "-" << gamepadButtonName(action.key) << " ";
                break;
            case ScriptAction::Kind::PadAxis:
                text << gamepadAxisName(action.key) << "=" << action.x << " ";
                break;
            }
        }
        // A frame without actions adds an empty string, so the position in the result is the
        // frame's number.
        frames.push_back(text.str());
    }
    return frames;
}

TEST(ScriptPlayerTest, EventsBetweenWaitsShareAFrameAndWaitsFollowTheClock) {
    // The wait starts at 0.0 and ends at 0.25, which the frame at 0.3 is the first to reach, so W
    // is released on frame 3. Two frames later, on frame 5, E goes down, and its release follows
    // on frame 6.
    const auto frames = replay("press W\nmouse 5 0\nwait 0.25\nrelease W\nframes 2\ntap E\n", 8);
    const std::vector<std::string> expected{"+W m5,0 ", "", "", "-W ", "", "+E ", "-E ", ""};
    EXPECT_EQ(frames, expected);
}

// The script's own gamepad: its events play on the frames as the keys' do, a tap lets go on the next
// frame, and the pad's state follows them; going away leaves a pad at rest.
TEST(ScriptPlayerTest, PadEventsPlayFrameByFrameIntoThePadsState) {
    // The tap on frame 0 lets go on frame 1, ahead of that frame's own events. The wait of 0.2 s
    // begins there at 0.1 and ends on frame 3. Lower-case names are mixed in to show that case
    // doesn't matter here either.
    const std::string script = "pad connect\npad axis left_y -0.75\npad tap a\nframes 1\npad press DPAD_UP\n"
                               "pad axis RIGHT_X 1\nwait 0.2\npad release dpad_up\npad disconnect\n";
    EXPECT_TRUE(scriptUsesPad(parseInputScript(script, "x").events));
    EXPECT_FALSE(scriptUsesPad(parseInputScript("press W\nwait 1\n", "x").events));
    const auto frames = replay(script, 5);
    const std::vector<std::string> expected{"pad+ LEFT_Y=-0.75 +A ", "-A +DPAD_UP RIGHT_X=1 ", "",
                                            "-DPAD_UP pad- ", ""};
    EXPECT_EQ(frames, expected);

    ScriptPlayer player(parseInputScript(script, "x").events);
    std::vector<ScriptAction> actions;
    GamepadState pad;
    // Applies the actions to one pad state that lives on between frames, as the state of a real
    // pad does, so a button stays down until an action lifts it.
    const auto frame = [&](double now) {
        player.advance(now, actions);
        for (const ScriptAction& action : actions) {
            applyPadAction(action, pad);
        }
    };
    frame(0.0);
    EXPECT_TRUE(pad.present);
    EXPECT_NE(pad.name, nullptr);
    EXPECT_EQ(pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y], -0.75f);
    EXPECT_EQ(pad.buttons[GLFW_GAMEPAD_BUTTON_A], 1);
    frame(0.1);
    EXPECT_EQ(pad.buttons[GLFW_GAMEPAD_BUTTON_A], 0);
    EXPECT_EQ(pad.buttons[GLFW_GAMEPAD_BUTTON_DPAD_UP], 1);
    EXPECT_EQ(pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_X], 1.0f);
    // The time 0.2 lies inside the wait and changes nothing; the release and the disconnect come
    // at 0.3.
    frame(0.2);
    frame(0.3);
    EXPECT_FALSE(pad.present);
    EXPECT_EQ(pad.buttons, GamepadState{}.buttons);
    EXPECT_EQ(pad.axes, GamepadState{}.axes);
    EXPECT_TRUE(player.finished());
}

// The frame loop may sleep until the script's next event, never past it, and never while a frame
// has something to feed.
TEST(ScriptPlayerTest, IsDueAtTheEndOfAWaitAndAtOnceOtherwise) {
    // Minus infinity lies before any clock time, so a loop that sleeps until then doesn't sleep at
    // all. Plus infinity means that nothing more is to come.
    constexpr double now = -std::numeric_limits<double>::infinity();
    constexpr double never = std::numeric_limits<double>::infinity();
    ScriptPlayer player(parseInputScript("wait 2\ntap E\nframes 2\nwait 86400\n", "x").events);
    std::vector<ScriptAction> actions;
    EXPECT_EQ(player.dueAt(), now) << "not begun";
    // The script's clock starts with the first advance and not at zero: begun at 1.0, the wait of
    // 2 s ends at 3.0.
    player.advance(1.0, actions);
    EXPECT_NEAR(player.dueAt(), 3.0, 1e-5) << "in its wait of 2 s";
    player.advance(3.0, actions);
    EXPECT_EQ(player.dueAt(), now) << "the tap's release is next";
    player.advance(3.1, actions);
    EXPECT_EQ(player.dueAt(), now) << "counting frames";
    // The tap goes down at 3.0 and the two frames pass at 3.1 and 3.2. The long wait is therefore
    // measured from 3.2 and ends at 86403.2.
    player.advance(3.2, actions);
    EXPECT_NEAR(player.dueAt(), 86403.2, 1e-5) << "the day's wait began with the second frame";
    player.advance(86403.2, actions);
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(player.dueAt(), never);
}

TEST(ScriptPlayerTest, FinishesOnlyAfterTheLastTapIsReleased) {
    ScriptPlayer player(parseInputScript("tap M\n", "x").events);
    std::vector<ScriptAction> actions;
    // The only event is used up here, but its release is still owed, so the player isn't finished.
    // Stopping now would leave the key down.
    player.advance(0.0, actions);
    EXPECT_FALSE(player.finished());
    player.advance(0.1, actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, ScriptAction::Kind::KeyUp);
    EXPECT_TRUE(player.finished());
}

TEST(ScriptRecorderTest, RecordingReplaysAsTheSameEvents) {
    const std::string path = ::testing::TempDir() + "recorded_input.txt";
    {
        // The inner block ends the recorder's life before the script is loaded, so the recording
        // is complete and its file closed.
        ScriptRecorder recorder;
        ASSERT_TRUE(recorder.open(path));
        recorder.click(0.0, 1210.0, 1410.0);
        recorder.key(0.5, GLFW_KEY_W, true);
        recorder.mouse(0.5, 12.0, -3.0);
        // This call must not move the time from which the next wait is measured: the release at
        // 2.0 is written as 1.5 s after 0.5, not 1.4 s after 0.6.
        recorder.mouse(0.6, 0.0, 0.0); // no motion, nothing written
        recorder.key(2.0, GLFW_KEY_W, false);
        recorder.key(2.0, GLFW_KEY_Q, true); // not a game key
    }
    const auto result = loadInputScript(path);
    ASSERT_TRUE(result.error.empty()) << result.error;
    // The click, a wait of 0.5, the press, the mouse motion, a wait of 1.5 and the release. The
    // press and the motion share one time, so no wait stands between them.
    ASSERT_EQ(result.events.size(), 6u);
    EXPECT_EQ(result.events[0].kind, ScriptEvent::Kind::Click);
    EXPECT_DOUBLE_EQ(result.events[0].y, 1410.0);
    EXPECT_DOUBLE_EQ(result.events[1].seconds, 0.5);
    EXPECT_EQ(result.events[2].kind, ScriptEvent::Kind::Press);
    EXPECT_EQ(result.events[3].kind, ScriptEvent::Kind::Mouse);
    EXPECT_DOUBLE_EQ(result.events[4].seconds, 1.5);
    EXPECT_EQ(result.events[5].kind, ScriptEvent::Kind::Release);
    std::remove(path.c_str());
}

// A pad read frame by frame is written as its changes only, and played back gives the very states
// read (the sticks' floats bit for bit), a pad that went away and came back included.
TEST(ScriptRecorderTest, APadsStatesReplayExactly) {
    const std::string path = ::testing::TempDir() + "recorded_pad.txt";
    // Each state is one frame of the pad. The first has no pad, and states[5] is left as it was
    // created, which stands for the pad going away.
    std::vector<GamepadState> states(7);
    states[1].present = true;
    states[1].axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = -0.1234567f;
    states[2] = states[1];
    states[2].buttons[GLFW_GAMEPAD_BUTTON_A] = 1;
    // One third has no exact decimal form, so the comparison further down holds only if the
    // written number has enough digits to give back the same float.
    states[2].axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = 1.0f / 3.0f;
    states[3] = states[2]; // nothing changed: nothing written
    states[4] = states[3];
    states[4].buttons[GLFW_GAMEPAD_BUTTON_A] = 0;
    states[4].buttons[GLFW_GAMEPAD_BUTTON_START] = 1;
    // states[5]: gone
    states[6].present = true;
    states[6].axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 0.5f;
    {
        ScriptRecorder recorder;
        ASSERT_TRUE(recorder.open(path));
        for (std::size_t frame = 0; frame < states.size(); ++frame) {
            recorder.pad(frame * 0.1, states[frame]);
        }
    }
    const std::string text = readWholeFile(path);
    // One heading line, then 2 lines for the frame the pad appears in, 3 for the second, none for
    // the third, 3 for the fourth, 2 for the pad leaving and 3 for its return: 14. Each of these
    // frames but the first begins with a wait.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14) << text;
    const ScriptParseResult parsed = loadInputScript(path);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    ScriptPlayer player(parsed.events);
    std::vector<ScriptAction> actions;
    GamepadState pad;
    // A recording begins with its first event: the frame the pad appeared in.
    for (std::size_t frame = 1; frame < states.size(); ++frame) {
        SCOPED_TRACE(frame);
        player.advance(frame * 0.1, actions);
        for (const ScriptAction& action : actions) {
            applyPadAction(action, pad);
        }
        EXPECT_EQ(pad.present, states[frame].present);
        // START is still down when the pad goes away and no release is written for it, so the
        // disconnect itself must clear the buttons on replay.
        EXPECT_EQ(pad.buttons, states[frame].buttons);
        EXPECT_EQ(pad.axes, states[frame].axes);
    }
    std::remove(path.c_str());
}

TEST(ScriptRecorderTest, FixedStepRecordingReplaysOnTheFramesItWasMadeOn) {
    // A recording made at 60 frames per second with the fixed clock: every event lands on a frame
    // whose time is k / 60. Written waits are rounded; the replay must not slip a frame.
    const std::string path = ::testing::TempDir() + "recorded_frames.txt";
    // Frames next to each other, as 1, 2, 3 or 61, 62, show a slip of a single frame. The gap from
    // 601 to 3601 is one wait of 50 s.
    const int eventFrames[] = {1, 2, 3, 7, 61, 62, 600, 601, 3601};
    {
        ScriptRecorder recorder;
        ASSERT_TRUE(recorder.open(path));
        // Press and release alternate, so each recorded event is a real change of the key.
        bool down = true;
        for (const int frame : eventFrames) {
            recorder.key(static_cast<double>(frame) * (1.0 / 60.0), GLFW_KEY_E, down);
            down = !down;
        }
    }
    const auto result = loadInputScript(path);
    ASSERT_TRUE(result.error.empty()) << result.error;
    ScriptPlayer player(result.events);
    std::vector<ScriptAction> actions;
    std::vector<int> replayedFrames;
    // Starts at frame 1, where the recording's first event was made, because the script's clock
    // begins with the first advance. The bound of 4000 ends the loop if the player never finishes.
    for (int frame = 1; frame <= 4000 && !player.finished(); ++frame) {
        player.advance(static_cast<double>(frame) * (1.0 / 60.0), actions);
        for (std::size_t i = 0; i < actions.size(); ++i) {
            // One entry for each action: an event that slips shows as a wrong number, and two that
            // fall together show as the same number twice.
            replayedFrames.push_back(frame);
        }
    }
    EXPECT_EQ(replayedFrames, std::vector<int>(std::begin(eventFrames), std::end(eventFrames)));
    std::remove(path.c_str());
}

std::string fileText(const std::string& path) {
    // Opens the file anew, so it sees only what has left the recorder. A file that can't be opened
    // gives an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A player who left the game for weeks: the recording still replays, in waits a script may hold.
TEST(ScriptRecorderTest, AGapLongerThanAScriptMayWaitIsWrittenAsSeveralWaits) {
    const std::string path = ::testing::TempDir() + "recorded_days.txt";
    // 2.5 * 604800 = 1512000 seconds, more than two full waits, so it has to be split into three.
    const double days = 2.5 * maxWaitSeconds;
    {
        ScriptRecorder recorder;
        ASSERT_TRUE(recorder.open(path));
        recorder.key(1.0, GLFW_KEY_W, true);
        recorder.key(1.0 + days, GLFW_KEY_W, false);
    }
    const auto result = loadInputScript(path);
    ASSERT_TRUE(result.error.empty()) << result.error << fileText(path);
    EXPECT_EQ(result.events.size(), 5u) << "press, three waits, release";
    // The sum of the pieces must still be the whole gap, so splitting may not lose the remainder.
    EXPECT_NEAR(scriptSeconds(result.events), days, 1e-6);
    std::remove(path.c_str());
}

// A recording that cannot be written to its end says so once, stops, and marks the run's output
// as lost, which the game's exit status reports. What was written stays a script that replays.
TEST(ScriptRecorderTest, AFailedWriteStopsTheRecordingWithOneLine) {
    TempTree tree;
    const std::string path = tree.path("full_disk.txt");
    // A file size limit stands in for a full disk; its signal is ignored so the write fails
    // with an error instead of ending the process.
    const ProcessResult result = runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{300, 300};
        setrlimit(RLIMIT_FSIZE, &limit);
        ScriptRecorder recorder;
        // The exit status tells the outcomes apart: 10 if the file couldn't be opened, 11 if the
        // failure wasn't noted, 0 if it was. _Exit leaves the child without running destructors or
        // exit handlers.
        if (!recorder.open(path)) {
            std::_Exit(10);
        }
        // The mouse lines alone take 10 bytes each, 400 in all, so the limit of 300 is passed well
        // before the loop ends. The calls after the failure must be ignored, as the message may
        // appear only once.
        for (int frame = 1; frame <= 40; ++frame) {
            recorder.mouse(frame * 0.1, 1.0, 0.0);
        }
        std::_Exit(recorder.failed() && outputWasLost() ? 0 : 11);
    });
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, path + ": the input recording stopped: File too large\n");
    const std::string written = fileText(path);
    // A write may stop in the middle of a line. The remains must still end with a newline and
    // parse, so a line that was cut has to be taken away again.
    EXPECT_LE(written.size(), 300u);
    EXPECT_EQ(written.back(), '\n') << "only whole lines";
    EXPECT_TRUE(parseInputScript(written, path).error.empty());
}

TEST(ScriptRecorderTest, ARecordingStopsAtTheSizeAScriptMayHave) {
    TempTree tree;
    const std::string path = tree.path("long.txt");
    // The recorder takes its limit in bytes here, so the test needs a few lines and not megabytes
    // of them.
    ScriptRecorder recorder(200);
    ASSERT_TRUE(recorder.open(path));
    testing::internal::CaptureStdout();
    // Forty changes of the key are at least 360 bytes even without the waits, so the limit of 200
    // is certain to be reached.
    for (int frame = 1; frame <= 40; ++frame) {
        recorder.key(frame * 0.5, GLFW_KEY_E, frame % 2 == 1);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              path + ": the input recording stopped: it reached 200 bytes, the limit for a script\n");
    EXPECT_TRUE(recorder.failed());
    // The recorder closes itself when it stops, so the file can be read below while the object
    // still lives.
    EXPECT_FALSE(recorder.isOpen());
    EXPECT_TRUE(outputWasLost());
    const std::string written = fileText(path);
    EXPECT_LE(written.size(), 200u);
    EXPECT_TRUE(parseInputScript(written, path).error.empty());
}

TEST(ScriptRecorderTest, EveryLineIsInTheFileAsSoonAsItIsRecorded) {
    TempTree tree;
    const std::string path = tree.path("live.txt");
    ScriptRecorder recorder;
    ASSERT_TRUE(recorder.open(path));
    // The first event is written without a wait although its time is 0.5: a recording starts with
    // its first event.
    recorder.mouse(0.5, 3.0, -2.0);
    // Read while the recorder still holds the file, as after a crash or a kill.
    EXPECT_EQ(fileText(path), "# Tobolt Pellix input recording (replay with --input_script)\nmouse 3 -2\n");
}

TEST(FrameStatsTest, NearestRankPercentilesOverKnownSamples) {
    std::vector<double> samples;
    // Counted down on purpose, so figures taken from the samples without ordering them would be
    // wrong.
    for (int i = 100; i >= 1; --i) {
        samples.push_back(i);
    }
    // The mean is 5050 / 100 = 50.5, and the median lies between the 50th and 51st values. The
    // 95th percentile of 100 samples is the 95th in order, so it is a value that occurred and not
    // a blend.
    const FrameStats stats = computeFrameStats(samples);
    EXPECT_EQ(stats.count, 100u);
    EXPECT_DOUBLE_EQ(stats.mean, 50.5);
    EXPECT_DOUBLE_EQ(stats.median, 50.5);
    EXPECT_DOUBLE_EQ(stats.p95, 95.0);
    EXPECT_DOUBLE_EQ(stats.p99, 99.0);
    EXPECT_DOUBLE_EQ(stats.worst, 100.0);

    const FrameStats one = computeFrameStats({7.0});
    EXPECT_DOUBLE_EQ(one.p99, 7.0);
    // No samples must give a count of 0, without dividing by it or reading a first element.
    EXPECT_EQ(computeFrameStats({}).count, 0u);
}

// The streaming summary of a benchmark run against the exact figures of the same samples: fixed
// memory, each percentile within half a per cent.
TEST(FrameStatsTest, TheStreamingSummaryAgreesWithTheExactFigures) {
    // A fixed seed makes the samples the same on each run. The cases draw from this one generator
    // by reference, so adding a case or changing a count shifts the samples of those after it.
    std::mt19937 random(7u);
    struct Case {
        const char* name;
        std::function<double()> sample;
        int count;
    };
    // The last row spans from 0.05 to 90 million, which tests the range of the summary. Its count
    // is odd, so the exact median is one of the two values; an even split would put it halfway
    // between, where no sample lies.
    const Case cases[] = {
        {"one value", [] { return 16.7; }, 5},
        {"uniform 1 to 100 ms", [&] { return 1.0 + std::uniform_real_distribution<double>(0, 99)(random); },
         10001},
        {"software renderer: seconds with stalls",
         [&] { return random() % 50 == 0 ? 16954.0 : 3000.0 + random() % 1000; }, 4000},
        {"fast and very slow", [&] { return random() % 2 ? 0.05 : 9.0e7; }, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTimeSummary summary;
        std::vector<double> samples;
        for (int i = 0; i < c.count; ++i) {
            samples.push_back(c.sample());
            summary.add(samples.back());
        }
        const FrameStats exact = computeFrameStats(samples);
        const FrameStats streamed = summary.stats();
        // Count and worst must match exactly and the mean almost so. The percentiles may be off by
        // half a per cent, which for the samples of 16.7 is about 0.08.
        EXPECT_EQ(streamed.count, exact.count);
        EXPECT_NEAR(streamed.mean, exact.mean, exact.mean * 1e-9);
        EXPECT_EQ(streamed.worst, exact.worst);
        EXPECT_NEAR(streamed.median, exact.median, exact.median * 0.005);
        EXPECT_NEAR(streamed.p95, exact.p95, exact.p95 * 0.005);
        EXPECT_NEAR(streamed.p99, exact.p99, exact.p99 * 0.005);
    }
    EXPECT_EQ(FrameTimeSummary().stats().count, 0u);
}

// The report names the first frame, the worst and the worst after the run's first second, each
// with what it drew: a hitch at the start must not hide one later on, nor the other way round.
TEST(FrameBenchmarkTest, NamesTheFirstTheWorstAndTheWorstAfterTheFirstSecond) {
    struct Frame {
        // Two separate clocks: the time in the run decides whether a frame counts as after the
        // first second, and the processor time decides how slow it was.
        double runSeconds;
        double processorMs;
        std::size_t drawn;
    };
    // Each named line: how it begins, and the chunks drawn it names.
    struct Named {
        const char* begins;
        const char* drew;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        std::vector<Named> lines;
    };
    // In the first case the frames from 1.0 s on took 40 and 30 ms, so frame 3 is named; a frame
    // at exactly 1.0 s already counts as after the first second. In the second case frame 3 is the
    // worst of both groups and appears in two lines.
    const Case cases[] = {
        {"the first frame the worst",
         {{0.0, 90.0, 300}, {0.25, 30.0, 50}, {1.0, 40.0, 60}, {1.25, 30.0, 50}},
         {{"worst playing frame 90.00 ms of processor time (frame 1 of 4;", "300 drawn"},
          {"first playing frame 90.00 ms of processor time (frame 1 of 4;", "300 drawn"},
          {"worst playing frame after the run's first second 40.00 ms of processor time (frame 3 of 4;",
           "60 drawn"}}},
        {"a later frame the worst",
         {{0.0, 30.0, 50}, {0.5, 20.0, 40}, {2.0, 70.0, 220}, {2.5, 20.0, 40}},
         {{"worst playing frame 70.00 ms of processor time (frame 3 of 4;", "220 drawn"},
          {"first playing frame 30.00 ms of processor time (frame 1 of 4;", "50 drawn"},
          {"worst playing frame after the run's first second 70.00 ms of processor time (frame 3 of 4;",
           "220 drawn"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBenchmark benchmark;
        // Starts far from zero, so a report that used the clock itself and not the difference from
        // the frame's start would show it.
        double clock = 1000.0;
        for (const Frame& frame : c.frames) {
            benchmark.notePlayingFrameStart(clock, frame.runSeconds);
            clock += frame.processorMs;
            benchmark.recordProcessorTime(clock);
            // The draw counts come after the processor time of the same frame. They have to be
            // tied to that frame, as the checks look for them in its line.
            benchmark.recordLevelDraw(9, frame.drawn, 100);
        }
        const std::string report = benchmark.report();
        for (const Named& named : c.lines) {
            const std::size_t at = report.find(std::string("Benchmark: ") + named.begins);
            ASSERT_NE(at, std::string::npos) << named.begins << "\n" << report;
            // Cuts out just the one line, so chunk counts from a neighbouring line can't satisfy
            // the check.
            const std::string line = report.substr(at, report.find('\n', at) - at);
            EXPECT_NE(line.find(std::string("9 chunks in view, ") + named.drew), std::string::npos) << line;
        }
    }
    // A run shorter than a second names no frame after it.
    FrameBenchmark shortRun;
    shortRun.notePlayingFrameStart(0.0, 0.0);
    shortRun.recordProcessorTime(20.0);
    EXPECT_EQ(shortRun.report().find("after the run's first second"), std::string::npos);
}

} // namespace
