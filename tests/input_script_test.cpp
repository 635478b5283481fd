#include "app/benchmark.h"
#include "app/input_script.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

struct BadScript {
    const char* text;
    const char* error;
};

class MalformedScriptTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(MalformedScriptTest, NamesTheFileLineAndProblem) {
    const auto result = parseInputScript(GetParam().text, "demo.txt");
    EXPECT_TRUE(result.events.empty());
    EXPECT_EQ(result.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    InputScript, MalformedScriptTest,
    ::testing::Values(
        BadScript{"jump\n",
                  "demo.txt:1: unknown command 'jump' (commands: wait frames press release tap mouse click)"},
        BadScript{"# fine\n\npress Q\n",
                  "demo.txt:3: unknown key 'Q' (keys: W A S D SPACE E M L T N P ESCAPE F1 F2 F12)"},
        BadScript{"wait\n", "demo.txt:1: 'wait' takes one number of seconds, 0 or more"},
        BadScript{"wait -1\n", "demo.txt:1: 'wait' takes one number of seconds, 0 or more"},
        BadScript{"wait 1s\n", "demo.txt:1: 'wait' takes one number of seconds, 0 or more"},
        BadScript{"wait nan\n", "demo.txt:1: 'wait' takes one number of seconds, 0 or more"},
        BadScript{"frames 2.5\n", "demo.txt:1: 'frames' takes one whole number of frames, 0 or more"},
        BadScript{"mouse 10\n", "demo.txt:1: 'mouse' takes two numbers (pixels)"},
        BadScript{"click 1 2 3\n", "demo.txt:1: 'click' takes two numbers (pixels)"},
        BadScript{"press W extra\n", "demo.txt:1: 'press' takes one key name"}));

TEST(InputScriptTest, MissingFileIsRefusedWithItsName) {
    const auto result = loadInputScript("/nonexistent/demo.txt");
    EXPECT_EQ(result.error, "/nonexistent/demo.txt:0: cannot open the script");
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
    ScriptPlayer player(parseInputScript(script, "x").events);
    std::vector<ScriptAction> actions;
    std::vector<std::string> frames;
    for (int frame = 0; frame < frameCount; ++frame) {
        player.advance(frame * 0.1, actions);
        std::ostringstream text;
        for (const auto& action : actions) {
            switch (action.kind) {
            case ScriptAction::Kind::KeyDown:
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
            }
        }
        frames.push_back(text.str());
    }
    return frames;
}

TEST(ScriptPlayerTest, EventsBetweenWaitsShareAFrameAndWaitsFollowTheClock) {
    const auto frames = replay("press W\nmouse 5 0\nwait 0.25\nrelease W\nframes 2\ntap E\n", 8);
    const std::vector<std::string> expected{"+W m5,0 ", "", "", "-W ", "", "+E ", "-E ", ""};
    EXPECT_EQ(frames, expected);
}

TEST(ScriptPlayerTest, FinishesOnlyAfterTheLastTapIsReleased) {
    ScriptPlayer player(parseInputScript("tap M\n", "x").events);
    std::vector<ScriptAction> actions;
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
        ScriptRecorder recorder;
        ASSERT_TRUE(recorder.open(path));
        recorder.click(0.0, 1210.0, 1410.0);
        recorder.key(0.5, GLFW_KEY_W, true);
        recorder.mouse(0.5, 12.0, -3.0);
        recorder.mouse(0.6, 0.0, 0.0); // no motion, nothing written
        recorder.key(2.0, GLFW_KEY_W, false);
        recorder.key(2.0, GLFW_KEY_Q, true); // not a game key
    }
    const auto result = loadInputScript(path);
    ASSERT_TRUE(result.error.empty()) << result.error;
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

TEST(ScriptRecorderTest, FixedStepRecordingReplaysOnTheFramesItWasMadeOn) {
    // A recording made at 60 frames per second with the fixed clock: every event lands on a frame
    // whose time is k / 60. Written waits are rounded; the replay must not slip a frame.
    const std::string path = ::testing::TempDir() + "recorded_frames.txt";
    const int eventFrames[] = {1, 2, 3, 7, 61, 62, 600, 601, 3601};
    {
        ScriptRecorder recorder;
        ASSERT_TRUE(recorder.open(path));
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
    for (int frame = 1; frame <= 4000 && !player.finished(); ++frame) {
        player.advance(static_cast<double>(frame) * (1.0 / 60.0), actions);
        for (std::size_t i = 0; i < actions.size(); ++i) {
            replayedFrames.push_back(frame);
        }
    }
    EXPECT_EQ(replayedFrames, std::vector<int>(std::begin(eventFrames), std::end(eventFrames)));
    std::remove(path.c_str());
}

TEST(FrameStatsTest, NearestRankPercentilesOverKnownSamples) {
    std::vector<double> samples;
    for (int i = 100; i >= 1; --i) {
        samples.push_back(i);
    }
    const FrameStats stats = computeFrameStats(samples);
    EXPECT_EQ(stats.count, 100u);
    EXPECT_DOUBLE_EQ(stats.mean, 50.5);
    EXPECT_DOUBLE_EQ(stats.median, 50.5);
    EXPECT_DOUBLE_EQ(stats.p95, 95.0);
    EXPECT_DOUBLE_EQ(stats.p99, 99.0);
    EXPECT_DOUBLE_EQ(stats.worst, 100.0);

    const FrameStats one = computeFrameStats({7.0});
    EXPECT_DOUBLE_EQ(one.p99, 7.0);
    EXPECT_EQ(computeFrameStats({}).count, 0u);
}

} // namespace
