// The README's pictures come from the real game by scripts/readme_pictures.sh: the title with its lit
// Start Game (the focus, with the pointer away from every button) and a run's first seconds.
#include "render/menu_screens.h"
#include "support/picture_readers.h"
#include "support/process.h"
#include "support/screen_fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string script = std::string(PELLIX_SOURCE_DIR) + "/scripts/readme_pictures.sh";

// Runs the script once into a temporary tree, then checks both pictures by their size and pixels,
// not against stored copies.
TEST(ReadmePictures, TheScriptWritesTheTitleWithStartLitAndTheRunsFirstSeconds) {
    TempTree tree;
    const ProcessResult result = runProcess({"/bin/bash", script, PELLIX_EXECUTABLE, tree.path("docs")},
                                            tree.root(), std::chrono::seconds(300), gameEnvironment());
    // A failed or timed-out script ends the test here with its output, since everything below
    // reads the files it should have written.
    ASSERT_TRUE(result.exited && result.exitStatus == 0) << result.output << result.errors;
    RgbImage title, hud;
    std::string error;
    ASSERT_TRUE(readPng(tree.path("docs/title_1280x720.png"), title, error)) << error;
    ASSERT_TRUE(readPng(tree.path("docs/hud_1280x720.png"), hud, error)) << error;
    EXPECT_EQ(title.width, 1280);
    EXPECT_EQ(title.height, 720);
    EXPECT_EQ(hud.width, 1280);
    EXPECT_EQ(hud.height, 720);

    // The layout is worked out for the same 1280 by 720 as the picture, so a button's box can be
    // used directly as the area of pixels to count in.
    const MenuScreens screens = measuredScreens();
    const ScreenLayout layout = screens.titleScreenLayout(1280.0f, 720.0f);
    const ButtonColours start = buttonColours(title, findButton(layout, ScreenAction::Start)->box);
    const ButtonColours quit = buttonColours(title, findButton(layout, ScreenAction::Quit)->box);
    EXPECT_GT(start.lit, 50) << "Start Game has the focus";
    // The zero counts matter as much as the minimums: a Start drawn in both colours, or a second
    // lit button, fails.
    EXPECT_EQ(start.white, 0);
    EXPECT_GT(quit.white, 30);
    EXPECT_EQ(quit.lit, 0) << "one lit button";

    // The run is the cave, not a black frame.
    long long sum = 0;
    for (const std::uint8_t value : hud.pixels) {
        sum += value;
    }
    // Whole-number division drops the fraction, so a mean of 30.9 counts as 30 and fails; the mean
    // must reach 31.
    EXPECT_GT(sum / static_cast<long long>(hud.pixels.size()), 30);
}

TEST(ReadmePictures, NoBuiltGameIsSaidAndNothingIsWritten) {
    TempTree tree;
    const ProcessResult result =
        runProcess({"/bin/bash", script, tree.path("no_game"), tree.path("docs")}, tree.root());
    EXPECT_TRUE(result.exited);
    // The exact status and the message together tell this refusal from another failure of the
    // script.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.errors.find("No built game at"), std::string::npos) << result.errors;
    EXPECT_TRUE(readWholeFile(tree.path("docs/title_1280x720.png")).empty());
}

} // namespace
