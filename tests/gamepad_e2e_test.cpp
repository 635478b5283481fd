// The gamepad in the real game, with no device: scripts hold a pad of their own ("pad ..." lines),
// which the game reads through the same reader as a device. The left stick walks up to the walking
// speed, the right stick turns, A jumps, the menus answer the d-pad, A and B, Start pauses, and a
// pad lost in a run pauses it with its line; a recording of the pad replays the same run.

#include "support/game_sandbox.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float walkingSpeed = 3.0f; // metres per second

// The script's summary line: its final state, the way there and where the player stands.
struct RunSummary {
    std::string line;
    std::string states;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

RunSummary summaryOf(const ProcessResult& result) {
    RunSummary summary;
    for (const std::string& line : splitLines(result.output)) {
        if (line.rfind("Script finished", 0) == 0 || line.rfind("Script stopped", 0) == 0) {
            summary.line = line;
        }
    }
    const std::size_t at = summary.line.find("player at (");
    if (at != std::string::npos) {
        std::sscanf(summary.line.c_str() + at, "player at (%f, %f, %f)", &summary.x, &summary.y, &summary.z);
    }
    const std::size_t states = summary.line.find("states ");
    if (states != std::string::npos) {
        summary.states = summary.line.substr(states + 7);
    }
    return summary;
}

// Connects the script's pad, starts a run with A on the title (Start has the focus) and lets the
// player settle on the floor.
const char* const startWithPad = "pad connect\nframes 2\npad tap A\nwait 1\n";

class GamepadInTheGame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hasXDisplay());
        game.linkAllAssets();
    }

    ProcessResult play(const std::string& name, const std::string& script,
                       const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments{"--input_script", game.tree.write(name + ".txt", script),
                                           "--fixed_dt", "0.05", "--mute"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ProcessResult result = game.run(
            arguments, "", std::chrono::minutes(4),
            {"XDG_CONFIG_HOME=" + game.tree.path("config"), "XDG_DATA_HOME=" + game.tree.path("data")});
        EXPECT_TRUE(result.exited) << name << "\n" << result.output << result.errors;
        EXPECT_EQ(result.exitStatus, 0) << name << "\n" << result.output << result.errors;
        return result;
    }

    GameSandbox game{240, 150, "attract_idle_seconds = 0\n"};
};

float horizontal(const RunSummary& from, const RunSummary& to) {
    return std::hypot(to.x - from.x, to.z - from.z);
}

TEST_F(GamepadInTheGame, SticksWalkAndTurnAndAJumps) {
    struct Case {
        const char* name;
        const char* body; // after the start; every case lasts 2 s more
    };
    const Case cases[] = {
        {"still", "wait 2\n"},
        {"keys", "press W\nwait 1\nrelease W\nwait 1\n"},
        {"full_stick", "pad axis LEFT_Y -1\nwait 1\npad axis LEFT_Y 0\nwait 1\n"},
        {"half_stick", "pad axis LEFT_Y -0.6\nwait 1\npad axis LEFT_Y 0\nwait 1\n"},
        {"corner",
         "pad axis LEFT_Y -1\npad axis LEFT_X 1\nwait 1\npad axis LEFT_Y 0\npad axis LEFT_X 0\nwait 1\n"},
        {"dead_zone", "pad axis LEFT_Y -0.15\nwait 1\npad axis LEFT_Y 0\nwait 1\n"},
        // 180 degrees a second at full tilt: half a second is a quarter turn, then the keys walk.
        {"turned",
         "pad axis RIGHT_X 1\nwait 0.5\npad axis RIGHT_X 0\npress W\nwait 1\nrelease W\nwait 0.5\n"},
        {"jump", "wait 1.7\npad tap A\nwait 0.3\n"},
    };
    std::vector<RunSummary> runs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = play(c.name, std::string(startWithPad) + c.body);
        runs.push_back(summaryOf(result));
        EXPECT_NE(result.output.find("Gamepad connected: the script's gamepad."), std::string::npos)
            << result.output;
        EXPECT_NE(runs.back().line.find("state Playing"), std::string::npos) << runs.back().line;
    }
    const RunSummary& still = runs[0];
    const float keys = horizontal(still, runs[1]);
    const float full = horizontal(still, runs[2]);
    const float half = horizontal(still, runs[3]);
    const float corner = horizontal(still, runs[4]);
    const float dead = horizontal(still, runs[5]);
    ASSERT_GT(keys, 0.6f * walkingSpeed) << "W walks about a second: " << runs[1].line;
    EXPECT_NEAR(full, keys, 0.1f * keys) << "the stick at full tilt walks as fast as W";
    EXPECT_LE(full, walkingSpeed * 1.05f);
    EXPECT_GT(half, 0.35f * full) << "half the tilt past the dead zone walks about half as fast";
    EXPECT_LT(half, 0.65f * full);
    EXPECT_LE(corner, keys * 1.05f) << "a square pad's corner is no faster than the walking speed";
    EXPECT_LT(dead, 0.05f) << "a tilt inside the dead zone does not walk";

    // The turned walk heads a quarter turn to the right of the straight one (right turns to +z).
    const RunSummary& turned = runs[6];
    const float straightX = runs[1].x - still.x, straightZ = runs[1].z - still.z;
    const float turnedX = turned.x - still.x, turnedZ = turned.z - still.z;
    const float degrees =
        std::atan2(straightX * turnedZ - straightZ * turnedX, straightX * turnedX + straightZ * turnedZ) *
        180.0f / 3.14159265f;
    EXPECT_NEAR(degrees, 90.0f, 12.0f) << turned.line;
    EXPECT_GT(runs[7].y - still.y, 0.5f) << "A lifted the player: " << runs[7].line;
}

TEST_F(GamepadInTheGame, MenusAnswerTheDpadAAndBAndStartPauses) {
    // Title: down to Quit and back up, A starts; Start pauses, B resumes; Start again, down to Menu,
    // A goes to the title; down twice to Options, right on its first row (quality), B back.
    const std::string script =
        "pad connect\nframes 2\npad tap DPAD_DOWN\nframes 2\npad tap DPAD_UP\nframes 2\npad tap A\nwait 0.5\n"
        "pad tap START\nframes 2\npad tap B\nwait 0.5\npad tap START\nframes 2\npad tap DPAD_DOWN\nframes 2\n"
        "pad tap A\nframes 2\npad tap DPAD_DOWN\nframes 2\npad tap DPAD_DOWN\nframes 2\npad tap A\nframes 2\n"
        "pad tap DPAD_RIGHT\nframes 2\npad tap B\nframes 2\n";
    const RunSummary summary = summaryOf(play("menus", script));
    EXPECT_EQ(summary.states, "Title > Playing > Paused > Playing > Paused > Title") << summary.line;
    const std::string renderer = readWholeFile(game.tree.path("config/tobolt-pellix/renderer_standard.ini"));
    // One step right of the sandbox's pinned "full".
    EXPECT_NE(renderer.find("quality = fast"), std::string::npos)
        << "the pad opened Options and changed its first row:\n"
        << renderer;
}

TEST_F(GamepadInTheGame, APadLostInARunPausesItAndOnTheTitleOnlySaysSo) {
    const ProcessResult inRun = play("lost_in_run", std::string(startWithPad) + "pad disconnect\nwait 2\n");
    const RunSummary run = summaryOf(inRun);
    EXPECT_NE(inRun.output.find("Gamepad disconnected; the run is paused."), std::string::npos)
        << inRun.output;
    EXPECT_EQ(run.states, "Title > Playing > Paused") << run.line;
    EXPECT_NE(run.line.find("play time 1."), std::string::npos)
        << "the clock stopped with the pause: " << run.line;

    const ProcessResult onTitle = play("lost_on_title", "pad connect\nframes 2\npad disconnect\nframes 2\n");
    EXPECT_NE(onTitle.output.find("Gamepad disconnected."), std::string::npos) << onTitle.output;
    EXPECT_EQ(summaryOf(onTitle).states, "Title");
}

// What the pad did is in the recording, and the recording replays the very same run.
TEST_F(GamepadInTheGame, ARecordingOfThePadReplaysTheSameRun) {
    const std::string recording = game.tree.path("recorded.txt");
    const std::string script = std::string(startWithPad) +
                               "pad axis LEFT_Y -0.8\npad axis RIGHT_X 0.5\nwait 0.7\npad axis RIGHT_X -0.3\n"
                               "pad tap A\nwait 0.6\npad axis LEFT_Y 0\npad axis RIGHT_X 0\nwait 0.5\n";
    const RunSummary played = summaryOf(play("played", script, {"--record_input", recording}));
    const std::string text = readWholeFile(recording);
    EXPECT_NE(text.find("pad axis LEFT_Y -0.800000012"), std::string::npos) << text;
    EXPECT_NE(text.find("pad press A"), std::string::npos) << text;

    const ProcessResult replay =
        game.run({"--input_script", recording, "--fixed_dt", "0.05", "--mute"}, "", std::chrono::minutes(4),
                 {"XDG_CONFIG_HOME=" + game.tree.path("config"), "XDG_DATA_HOME=" + game.tree.path("data")});
    ASSERT_EQ(replay.exitStatus, 0) << replay.output << replay.errors;
    const RunSummary replayed = summaryOf(replay);
    // The player starts above (0, 0) and falls straight down.
    EXPECT_GT(std::hypot(played.x, played.z), 1.0f) << "the pad walked: " << played.line;
    EXPECT_FLOAT_EQ(replayed.x, played.x) << replayed.line << "\n" << played.line;
    EXPECT_FLOAT_EQ(replayed.z, played.z);
    EXPECT_EQ(replayed.states, played.states);
}

} // namespace
