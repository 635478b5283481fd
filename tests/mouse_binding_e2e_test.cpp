// A mouse button bound in Options by real X input: the player sets the screenshot to the right
// button, starts a run with the mouse, takes a picture with a right click, and finds the binding in
// their own controls file.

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

namespace {

using namespace std::chrono_literals;

void keys(const std::string& window, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        xdotool({"key", "--window", window, name});
        std::this_thread::sleep_for(250ms);
    }
}

class MouseBinding : public LiveInputTest {};

TEST_F(MouseBinding, ARightClickBoundInOptionsTakesThePictureAndIsKept) {
    const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/tobolt-pellix/";
    std::filesystem::remove_all(config);
    GameSandbox game{640, 400, "attract_idle_seconds = 0\n"};
    game.linkAllAssets();
    auto process = game.start({});
    const std::string window = visibleWindowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    ASSERT_TRUE(process->waitForOutput("Picture:", 120s)) << process->outputSoFar();
    std::this_thread::sleep_for(1s);

    // Title: Start, Quit, then Options; down to the screenshot's row (the ninth key), which waits.
    keys(window, {"Down", "Down", "Return"});
    keys(window, std::vector<std::string>(FirstKeyRow + 8, "Down"));
    keys(window, {"Return"});
    xdotool({"click", "--window", window, "3"});
    std::this_thread::sleep_for(250ms);
    keys(window, {"Escape"});

    // Start with the left button, as a player would; the right one now takes the picture.
    const ScreenClicks clicks = screenClicks(640, 400);
    xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(clicks.start.x)),
             std::to_string(static_cast<int>(clicks.start.y)), "click", "1"});
    std::this_thread::sleep_for(2s);
    xdotool({"click", "--window", window, "3"});
    const bool saved = process->waitForOutput("Screenshot saved to screenshots/", 60s);
    const ProcessResult result = finishByKey(*process, "Escape", 60s);
    ASSERT_TRUE(result.exited) << result.output;
    // Only a run hands a press to its action: on the title it would have been a click.
    EXPECT_TRUE(saved) << result.output;
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    const std::string controls = readWholeFile(config + "controls_standard.ini");
    EXPECT_NE(controls.find("screenshot = MOUSE_RIGHT"), std::string::npos) << controls;
}

} // namespace
