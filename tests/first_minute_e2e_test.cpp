// A player's first minute, end to end: the run opens with its hint, and what happens in it (a key
// taken, the locked door, a tremor) is said on screen, with the sounds captioned; the lost screen's
// Retry starts a new run at once. The real executable with scripted input at a fixed frame time.
#include "render/hud.h"
#include "support/game_sandbox.h"
#include "support/ppm_image.h"
#include "support/process.h"
#include "support/route_script.h"
#include "support/screen_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> messageLines(const std::string& output) {
    std::vector<std::string> said;
    for (const std::string& line : splitLines(output)) {
        if (line.rfind("Message: ", 0) == 0) {
            said.push_back(line.substr(9));
        }
    }
    return said;
}

class FirstMinute : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(hasXDisplay()); }
};

TEST_F(FirstMinute, KeyLockedDoorAndTremorAreSaidAndRetryStartsANewRun) {
    // The route with the second key passed by: at the door the player holds one key.
    std::vector<RouteWaypoint> route = levelRoute();
    for (RouteWaypoint& waypoint : route) {
        if (waypoint.kind == "key2") {
            waypoint.kind = "walk";
        }
    }
    RouteWalk walk;
    walk.secondsPerFrame = 0.25;
    walk.targets = levelTargets(projectAssetPath("meshes/cave_system_with_door.dae"));

    GameSandbox game(240, 150);
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    // Walk, knock, let the time run out, then Retry.
    const std::string script = game.tree.write(
        "first_minute.txt", clickLine(clicks.start) + routeScript(route, walk) + "release E\nwait 185\n" +
                                clickLine(clicks.retry) + "frames 2\n");
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.25", "--mute"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.errors;

    const std::vector<std::string> said = messageLines(result.output);
    const auto count = [&](const char* text) { return std::count(said.begin(), said.end(), text); };
    EXPECT_EQ(count(keyOneMessage), 1);
    EXPECT_EQ(count(chimeCaption), 1);
    EXPECT_EQ(count(keyTwoMessage), 0);
    EXPECT_EQ(count(oneKeyMissingMessage), 1) << "E at the door with one key";
    EXPECT_EQ(count(knockCaption), 1);
    // 180 s of play: a tremor every 20 s, each announced before it shakes.
    EXPECT_GE(count(tremorMessage), 8);
    EXPECT_EQ(count(tremorMessage), count(rumbleCaption));
    const auto first = std::find(said.begin(), said.end(), tremorMessage);
    ASSERT_NE(first, said.end());
    EXPECT_EQ(*(first + 1), rumbleCaption) << "the warning comes first";

    const std::string summary = splitLines(result.output).back();
    EXPECT_NE(summary.find("states Title > Playing > Lost > Playing"), std::string::npos) << summary;
    EXPECT_NE(summary.find("keys 0/2"), std::string::npos) << "Retry began a fresh run: " << summary;
}

// The hint's lines in a headless picture of the playing view: bright text on their bands in the
// first frames of a run, gone after its seconds.
TEST_F(FirstMinute, ARunOpensWithTheHintWhichFadesOut) {
    GameSandbox game(480, 270);
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const FaceMetrics& metrics = screenFonts().standard;
    const UiSize ui = hudUiSize(game.width, game.height, 1.0f, metrics);
    const TextLines hint = hintLines(SessionState{}, ui, metrics);
    ASSERT_EQ(hint.count, 2u);
    // The region the two lines cover, in the picture's rows (top row first).
    const TextBox area = measureText(metrics, hint.texts[0], hint.x[0], hint.y[0], hint.scale);
    const TextBox keys = measureText(metrics, hint.texts[1], hint.x[1], hint.y[1], hint.scale);
    const PixelRegion region{static_cast<int>(std::min(area.x, keys.x)),
                             game.height - static_cast<int>(area.top()),
                             static_cast<int>(std::max(area.right(), keys.right())) + 1,
                             game.height - static_cast<int>(keys.y) + 1};

    const auto brightPixels = [&](const std::string& name, const std::string& wait) {
        const ProcessResult result =
            game.run({"--run_headless", "--filename", name, "--fixed_dt", "0.25", "--mute", "--input_script",
                      game.tree.write(name + ".txt", clickLine(clicks.start) + wait)});
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
        RgbImage image;
        std::string error;
        EXPECT_TRUE(readPpm(game.gameFolder + "/" + name + ".ppm", image, error)) << error;
        int bright = 0;
        for (int y = std::max(region.y0, 0); y < std::min(region.y1, image.height); ++y) {
            for (int x = std::max(region.x0, 0); x < std::min(region.x1, image.width); ++x) {
                const std::uint8_t* p = image.pixel(x, y);
                bright += p[0] > 220 && p[1] > 220 && p[2] > 220;
            }
        }
        return bright;
    };
    const int atStart = brightPixels("start", "frames 2\n");
    const int later = brightPixels("later", "wait 9\n");
    EXPECT_GT(atStart, 60) << "white letters of the hint";
    EXPECT_LT(later * 4, atStart) << "the hint has gone";
}

} // namespace
