// The title's cave button is a button like the others: the pad and the keys reach it and step its
// choice, and a mouse press that began on another screen does nothing when released on it.
#include "support/cave_button.h"
#include "support/game_sandbox.h"
#include "support/live_input.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The choices the game says were made, in order ("New cave", ...).
std::vector<std::string> chosenCaves(const std::string& out) {
    return textsAfter(out, "Cave chosen: ", ",");
}

// Up from Start wraps to the last button, the cave button; the d-pad and the stick step it, A steps on.
TEST(CaveButtonByPad, TheFocusReachesItAndLeftRightAndAStepTheChoice) {
    GameSandbox game(320, 200);
    game.linkAllAssets();
    const std::string script = game.tree.write(
        "pad.txt", "pad connect\nframes 2\npad tap DPAD_UP\nframes 2\npad tap DPAD_RIGHT\nframes 2\n"
                   "pad tap DPAD_LEFT\nframes 2\npad axis LEFT_X 1\nframes 1\npad axis LEFT_X 0\nframes 2\n"
                   "pad tap A\nframes 2\npad tap DPAD_DOWN\nframes 2\npad tap DPAD_RIGHT\nframes 2\n");
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.05", "--mute"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    // The last Right finds the focus moved on to Start, past the cave button: it steps nothing.
    EXPECT_EQ(chosenCaves(result.output),
              (std::vector<std::string>{"New cave", "Classic cave", "New cave", "Same cave"}))
        << result.output;
}

class CaveButtonLive : public LiveInputTest {};

// Tab walks Start, Quit, Options and then the cave button; the arrows step it, Enter steps on, and
// Shift+Tab leaves it.
TEST_F(CaveButtonLive, TabReachesItAndTheArrowsAndEnterStepTheChoice) {
    GameSandbox game(640, 360, "attract_idle_seconds = 0\n");
    game.linkAllAssets();
    auto process =
        game.start({"--input_script", game.tree.write("idle.txt", "frames 2\ntap F12\nwait 6000\n"),
                    "--fixed_dt", "0.25", "--mute"});
    const std::string window = visibleWindowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    ASSERT_TRUE(process->waitForOutput("Screenshot saved to ", 120s)) << process->outputSoFar();
    // The script's pointer rests in the corner, on no button: Enter presses the focused one.
    xdotool({"key", "--window", window, "--delay", "150", "Tab", "Tab", "Tab", "Right", "Right", "Left",
             "Return", "shift+Tab", "Right"});
    ASSERT_TRUE(process->waitForOutput("Cave chosen: New cave, the Cave ", 20s)) << process->outputSoFar();
    EXPECT_FALSE(process->waitFor(1500ms)) << process->outputSoFar();
    xdotool({"key", "--window", window, "Escape"});
    const ProcessResult result = process->finish(30s);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(chosenCaves(result.output),
              (std::vector<std::string>{"New cave", "Same cave", "New cave", "Same cave"}))
        << result.output;
}

// A press on the lost screen, the keys back to the title, and the release on the cave button: the
// button never saw its press, so nothing changes. A whole click there then does. The script leaves
// its pointer where the cave button will be (nothing is there on the lost screen); the mouse button
// and the keys are the player's.
TEST_F(CaveButtonLive, AReleaseAfterTheScreenChangedDoesNothing) {
    GameSandbox game(640, 360, "attract_idle_seconds = 0\n");
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const std::string script = clickLine(clicks.start) + "wait 185\n" +
                               clickLine(caveButtonPoint(game.width, game.height)) +
                               "frames 2\ntap F12\nwait 6000\n";
    auto process =
        game.start({"--input_script", game.tree.write("lost.txt", script), "--fixed_dt", "0.25", "--mute"});
    const std::string window = visibleWindowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    ASSERT_TRUE(process->waitForOutput("Screenshot saved to ", 120s)) << process->outputSoFar();
    xdotool({"mousedown", "--window", window, "1"});
    // Down from Retry to Menu, Enter: the title.
    xdotool({"key", "--window", window, "--delay", "150", "Down", "Return"});
    EXPECT_FALSE(process->waitFor(1000ms)) << process->outputSoFar();
    xdotool({"mouseup", "--window", window, "1"});
    EXPECT_FALSE(process->waitFor(1000ms)) << process->outputSoFar();
    EXPECT_TRUE(chosenCaves(process->outputSoFar()).empty()) << process->outputSoFar();
    xdotool({"click", "--window", window, "1"});
    EXPECT_TRUE(process->waitForOutput("Cave chosen: New cave", 20s)) << process->outputSoFar();
    xdotool({"key", "--window", window, "Escape"});
    const ProcessResult result = process->finish(30s);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(chosenCaves(result.output), std::vector<std::string>{"New cave"}) << result.output;
    EXPECT_NE(result.output.find("states Title > Playing > Lost > Title"), std::string::npos)
        << result.output;
}

} // namespace
