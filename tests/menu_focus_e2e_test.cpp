// The one lit button in the real game: the first button of a screen until the pad or the pointer
// moves the focus, on the title and on the pause screen.
#include "render/menu_screens.h"
#include "support/game_sandbox.h"
#include "support/picture_readers.h"
#include "support/screen_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A directory iterator gives files in no set order, so the names are sorted to get the pictures
// back in the order they were taken. A dot sorts before an underscore, so the first picture of a
// second comes ahead of its _2.
std::vector<RgbImage> screenshotsOf(const GameSandbox& game) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(game.gameFolder + "/screenshots")) {
        paths.push_back(entry.path());
    }
    // pellix_DATE_TIME.png, then _2, _3, ... within one second.
    std::sort(paths.begin(), paths.end());
    // Sized up front so that picture i always belongs to path i, even when one can't be read. The
    // check below is an EXPECT because gtest's ASSERT macros only work in functions that return
    // void.
    std::vector<RgbImage> pictures(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string error;
        EXPECT_TRUE(readPng(paths[i].string(), pictures[i], error)) << error;
    }
    return pictures;
}

// The window's middle of a button, from the top-left corner as a script's pointer counts.
std::pair<int, int> middleOf(const TextBox& box, int height) {
    // Layout boxes count y from the bottom of the window, the pointer from the top, hence the
    // flip: in a window 400 high, a box at y 100 and 40 high has its middle at 400 - 120 = 280.
    return {static_cast<int>(box.x + box.width / 2), height - static_cast<int>(box.y + box.height / 2)};
}

TEST(MenuFocusEndToEnd, OneButtonIsLitAndThePadAndThePointerMoveIt) {
    GameSandbox game(640, 400);
    game.linkAllAssets();
    const MenuScreens screens = measuredScreens();
    // Laid out at the sandbox window's own size, so the boxes can be looked up directly in the
    // screenshots.
    const ScreenLayout title = screens.titleScreenLayout(640.0f, 400.0f);
    const ScreenLayout paused = screens.pausedScreenLayout(640.0f, 400.0f);
    const TextBox start = findButton(title, ScreenAction::Start)->box;
    const TextBox quit = findButton(title, ScreenAction::Quit)->box;
    const auto [startX, startY] = middleOf(start, 400);
    // A click where nothing is places the pointer; a move takes it onto Start Game.
    const std::string script =
        game.tree.write("focus.txt", "frames 3\ntap F12\nframes 2\n"
                                     "pad connect\npad tap DPAD_DOWN\nframes 2\ntap F12\nframes 2\n"
                                     "click 5 395\nframes 2\nmouse " +
                                         std::to_string(startX - 5) + " " + std::to_string(startY - 395) +
                                         "\nframes 2\ntap F12\nframes 2\n"
                                         "pad tap A\nwait 1\ntap P\nframes 3\ntap F12\nframes 2\n"
                                         "pad tap DPAD_DOWN\nframes 2\ntap F12\nframes 2\n");
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.05", "--mute"});
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    EXPECT_NE(result.output.find("states Title > Playing > Paused"), std::string::npos) << result.output;
    const std::vector<RgbImage> shots = screenshotsOf(game);
    // This has to stop the test: the loop below indexes the five expected rows by picture number,
    // and a sixth picture would read past them.
    ASSERT_EQ(shots.size(), 5u) << result.output;

    // Resume carries the same action as Start Game, so it is looked up as Start in the paused
    // layout.
    const TextBox resume = findButton(paused, ScreenAction::Start)->box;
    const TextBox menu = findButton(paused, ScreenAction::Back)->box;
    const struct {
        const char* when;
        TextBox lit;
        TextBox unlit;
    } expected[] = {
        {"the title opens on Start Game", start, quit},
        {"the pad's down lights Quit", quit, start},
        {"the pointer onto Start Game lights it", start, quit},
        {"the pause screen opens on Resume", resume, menu},
        {"the pad's down lights Menu", menu, resume},
    };
    for (std::size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(expected[i].when);
        const ButtonColours lit = buttonColours(shots[i], expected[i].lit);
        const ButtonColours unlit = buttonColours(shots[i], expected[i].unlit);
        // The zeros matter as much as the minimums: together they fail a picture where both
        // buttons are lit, or neither.
        EXPECT_GT(lit.lit, 20);
        EXPECT_EQ(lit.white, 0);
        EXPECT_GT(unlit.white, 10);
        EXPECT_EQ(unlit.lit, 0);
    }
}

} // namespace
