// A mouse button bound in Options by real X input: the player sets the screenshot to the right
// button, starts a run with the mouse, takes a picture with a right click, finds the binding in their
// own controls file, and the next start takes pictures with it again.

#include "app/options_screen.h"
#include "support/game_sandbox.h"
#include "support/live_input.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

void keys(const std::string& window, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        xdotool({"key", "--window", window, name});
        std::this_thread::sleep_for(250ms);
    }
}

class MouseBinding : public LiveInputTest {};

// The title is up and waits for input.
std::string titleShown(ChildProcess& process) {
    const std::string window = visibleWindowOf(process);
    EXPECT_FALSE(window.empty()) << process.outputSoFar();
    EXPECT_TRUE(process.waitForOutput("Picture:", 120s)) << process.outputSoFar();
    std::this_thread::sleep_for(1s);
    return window;
}

// Starts a run with the left button, as a player would, and right-clicks in it: whether a picture
// was taken, and the game's output once Escape ended it.
std::pair<bool, ProcessResult> rightClickInARun(ChildProcess& process, const std::string& window) {
    const ScreenClicks clicks = screenClicks(640, 400);
    xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(clicks.start.x)),
             std::to_string(static_cast<int>(clicks.start.y)), "click", "1"});
    std::this_thread::sleep_for(2s);
    xdotool({"click", "--window", window, "3"});
    const bool saved = process.waitForOutput("Screenshot saved to screenshots/", 60s);
    return {saved, finishByKey(process, "Escape", 60s)};
}

TEST_F(MouseBinding, ARightClickBoundInOptionsTakesThePictureAndIsKept) {
    const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/tobolt-pellix/";
    std::filesystem::remove_all(config);
    GameSandbox game{640, 400, "attract_idle_seconds = 0\n"};
    game.linkAllAssets();
    auto process = game.start({});
    const std::string window = titleShown(*process);
    ASSERT_FALSE(window.empty());

    // Title: Start, Quit, then Options; down to the screenshot's row (the ninth key), which waits.
    keys(window, {"Down", "Down", "Return"});
    keys(window, std::vector<std::string>(FirstKeyRow + 8, "Down"));
    keys(window, {"Return"});
    xdotool({"click", "--window", window, "3"});
    std::this_thread::sleep_for(250ms);
    keys(window, {"Escape"});

    // The right button now takes the picture. Only a run hands its press to the action: on the title
    // it would have been a click.
    const auto [saved, result] = rightClickInARun(*process, window);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_TRUE(saved) << result.output;
    EXPECT_NE(result.output.find("Kept screenshot = MOUSE_RIGHT."), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    const std::string controls = readWholeFile(config + "controls_standard.ini");
    EXPECT_NE(controls.find("screenshot = MOUSE_RIGHT"), std::string::npos) << controls;

    // The next start reads it from the player's file and the button still takes the picture.
    auto again = game.start({});
    const std::string nextWindow = titleShown(*again);
    ASSERT_FALSE(nextWindow.empty());
    const auto [savedAgain, next] = rightClickInARun(*again, nextWindow);
    ASSERT_TRUE(next.exited) << next.output;
    EXPECT_TRUE(savedAgain) << next.output;
    EXPECT_NE(next.output.find("Your settings from '" + config + "controls_standard.ini'"), std::string::npos)
        << next.output;
    EXPECT_EQ(next.output.find("ERROR"), std::string::npos) << next.output;
}

} // namespace
