// While Start or a run at a fixed step waits for a cave being made, the title says so in the
// picture, not only on standard output: the line's place under the cave button is lit.
#include "app/cave_choice.h"
#include "support/game_sandbox.h"
#include "support/live_input.h"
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

using namespace std::chrono_literals;

// Where the line for the cave of `seed` lies in a picture of `width` x `height`, rows from the top.
PixelRegion preparingLineRegion(int width, int height, std::uint32_t seed) {
    const TextBox box = preparingLinePlace(screenFonts().standard, static_cast<float>(width),
                                           static_cast<float>(height), 1.0f, preparingLineText(seed))
                            .box;
    return {static_cast<int>(std::floor(box.x)), height - static_cast<int>(std::ceil(box.top())),
            static_cast<int>(std::ceil(box.right())), height - static_cast<int>(std::floor(box.y))};
}

int brightPixels(const RgbImage& image, const PixelRegion& region) {
    int bright = 0;
    for (int y = std::max(0, region.y0); y < std::min(image.height, region.y1); ++y) {
        for (int x = std::max(0, region.x0); x < std::min(image.width, region.x1); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            bright += p[0] + p[1] + p[2] > 300 ? 1 : 0;
        }
    }
    return bright;
}

// A run at a fixed step waits for its cave before its first frame: the window shows the title with
// the line meanwhile, read back from the X server while the cave is still being made.
class PreparingLineLive : public LiveInputTest {};

TEST_F(PreparingLineLive, ARunAtAFixedStepShowsTheLineWhileItWaitsForItsCave) {
    std::string missing;
    if (!commandsInstalled({"xwd"}, missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    GameSandbox game(480, 300, "attract_idle_seconds = 0\n");
    game.linkAllAssets();
    auto process = game.start({"--seed", "2027", "--input_script", game.tree.write("idle.txt", "frames 2\n"),
                               "--fixed_dt", "0.05", "--mute"});
    const std::string window = visibleWindowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    const PixelRegion line = preparingLineRegion(game.width, game.height, 2027);
    const std::string path = game.tree.path("grab.xwd");
    int seen = 0;
    while (seen < 20 && !process->hasEnded() &&
           process->outputSoFar().find("Cave of seed 2027: built") == std::string::npos) {
        runProcess({"/usr/bin/xwd", "-silent", "-id", window, "-out", path}, "", 30s);
        RgbImage image;
        std::string error;
        if (readXwd(path, image, error) && image.width == game.width) {
            seen = std::max(seen, brightPixels(image, line));
        }
    }
    const ProcessResult result = process->finish(60s);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_NE(result.output.find("Preparing the cave..."), std::string::npos) << result.output;
    EXPECT_GE(seen, 20) << "the line never showed while the cave was made\n" << result.output;
}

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
    const PixelRegion line = preparingLineRegion(game.width, game.height, 2027);
    ASSERT_GT(line.x1 - line.x0, 20) << "a line of text";
    const ImageDifference changed = compareImages(before, during, line, 40);
    EXPECT_GT(changed.fractionDiffering, 0.05) << "the line's box is drawn while Start waits";
    // The rest of the title stays as it was: the difference is the line.
    const PixelRegion below{line.x0, std::min(game.height - 1, line.y1 + 2 * (line.y1 - line.y0)), line.x1,
                            std::min(game.height, line.y1 + 3 * (line.y1 - line.y0))};
    EXPECT_LT(compareImages(before, during, below, 40).fractionDiffering, 0.01);
}

} // namespace
