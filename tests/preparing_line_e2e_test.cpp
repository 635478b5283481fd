// While Start waits for a cave being made, the title says so in the picture, not only on standard
// output: the line's place under the cave button is lit in a screenshot taken while it waits and
// dark in one taken before Start.
#include "app/cave_choice.h"
#include "support/game_sandbox.h"
#include "support/picture_readers.h"
#include "support/process.h"
#include "support/route_script.h"
#include "support/screen_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(PreparingLine, StartWaitingForTheFirstCaveShowsTheLineOnTheTitle) {
    GameSandbox game(480, 300, "attract_idle_seconds = 0\n");
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    // The generated cave takes more than a second to make: both pictures come before it is there.
    const std::string script =
        game.tree.write("eager.txt", "frames 1\ntap F12\nframes 1\n" + clickLine(clicks.start) +
                                         "frames 2\ntap F12\nframes 1\nwait 3\n");
    const ProcessResult result = game.run({"--seed", "2027", "--input_script", script, "--mute"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::string& out = result.output;
    const std::vector<std::string> shots = textsAfter(out, "Screenshot saved to ", "\n");
    ASSERT_EQ(shots.size(), 2u) << out;
    const std::size_t waiting = out.find(preparingLineText(2027));
    ASSERT_NE(waiting, std::string::npos) << out;
    EXPECT_LT(out.find(shots[1]), out.find("Cave of seed 2027: built"))
        << "the second picture is taken while the cave is made\n"
        << out;
    EXPECT_TRUE(out.find("states Title > Playing") != std::string::npos) << out;

    RgbImage before, during;
    std::string error;
    ASSERT_TRUE(readPng(game.gameFolder + "/" + shots[0], before, error)) << error;
    ASSERT_TRUE(readPng(game.gameFolder + "/" + shots[1], during, error)) << error;
    ASSERT_EQ(before.width, game.width);
    ASSERT_EQ(during.height, game.height);
    const TextBox box = preparingLinePlace(screenFonts().standard, static_cast<float>(game.width),
                                           static_cast<float>(game.height), 1.0f, preparingLineText(2027))
                            .box;
    const PixelRegion line{
        static_cast<int>(std::floor(box.x)), game.height - static_cast<int>(std::ceil(box.top())),
        static_cast<int>(std::ceil(box.right())), game.height - static_cast<int>(std::floor(box.y))};
    ASSERT_GT(line.x1 - line.x0, 20) << "a line of text";
    const ImageDifference changed = compareImages(before, during, line, 40);
    EXPECT_GT(changed.fractionDiffering, 0.05) << "the line's box is drawn while Start waits";
    // The rest of the title stays as it was: the difference is the line.
    const PixelRegion below{line.x0, std::min(game.height - 1, line.y1 + 2 * (line.y1 - line.y0)), line.x1,
                            std::min(game.height, line.y1 + 3 * (line.y1 - line.y0))};
    EXPECT_LT(compareImages(before, during, below, 40).fractionDiffering, 0.01);
}

} // namespace
