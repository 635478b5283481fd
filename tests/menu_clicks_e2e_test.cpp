// A double click on Menu, by real X input on a live window, never quits the game: the pause, won and
// lost screens each lead back to the title, where Quit sits in Menu's place. A script brings the run
// to the screen and leaves the pointer on Menu; xdotool's double click is the player's.
#include "support/game_sandbox.h"
#include "support/live_input.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;

struct EndCase {
    const char* screen;
    const char* statePath; // from the start to the title the double click led to
};

class MenuDoubleClick : public LiveInputTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MenuDoubleClick, NeverQuits) {
    const EndCase& c = GetParam();
    GameSandbox game(640, 360, "attract_idle_seconds = 0\n");
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const std::string screen = c.screen;
    // A click while playing does nothing but place the pointer: there, on Menu, it stays for the
    // end screen.
    std::string script = clickLine(clicks.start) + "frames 2\n";
    const WindowPoint menu = screen == "pause" ? clicks.pausedMenu : clicks.menu;
    if (screen == "pause") {
        script += clickLine(menu) + "frames 2\ntap P\n";
    } else if (screen == "lost") {
        script += clickLine(menu) + "wait 185\n";
    } else {
        // Placed at the door, before the E that opens it: the click's turn there costs nothing.
        std::string route = routeScript(levelRoute(), levelWalk(0.25));
        const std::size_t lastE = route.rfind("press E\n");
        ASSERT_NE(lastE, std::string::npos);
        route.insert(lastE, clickLine(menu));
        script += route;
    }
    script += "frames 4\ntap F12\nwait 6000\n";
    auto process = game.start(
        {"--input_script", game.tree.write("to_menu.txt", script), "--fixed_dt", "0.25", "--mute"});
    const std::string window = visibleWindowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    ASSERT_TRUE(process->waitForOutput("Screenshot saved to ", 120s)) << process->outputSoFar();

    xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(menu.x)),
             std::to_string(static_cast<int>(menu.y)), "click", "--repeat", "2", "--delay", "120", "1"});
    EXPECT_FALSE(process->waitFor(1500ms)) << "the double click quit\n" << process->outputSoFar();
    xdotool({"key", "--window", window, "Escape"});
    const ProcessResult result = process->finish(20s);
    ASSERT_TRUE(result.exited) << result.output;
    const std::vector<std::string> lines = splitLines(result.output);
    ASSERT_FALSE(lines.empty());
    std::string summary;
    for (const std::string& line : lines) {
        if (line.rfind("Script ", 0) == 0) {
            summary = line;
        }
    }
    const std::string tail = std::string("states ") + c.statePath;
    EXPECT_EQ(summary.rfind("Script stopped before its end: state Title, ", 0), 0u) << result.output;
    EXPECT_EQ(summary.substr(summary.size() - std::min(summary.size(), tail.size())), tail) << summary;
}

INSTANTIATE_TEST_SUITE_P(EndScreens, MenuDoubleClick,
                         ::testing::Values(EndCase{"pause", "Title > Playing > Paused > Title"},
                                           EndCase{"won", "Title > Playing > Won > Title"},
                                           EndCase{"lost", "Title > Playing > Lost > Title"}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.screen);
                         });

} // namespace
