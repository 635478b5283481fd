// A newcomer's ways to find the keys and the door, end to end in the real game with scripted input
// at a fixed frame time: a key glints down a passage, chimes from where it lies (heard in the sound
// log, captioned once), the map lights the floor walked and marks what was seen, and the door says
// it is locked before E is pressed. Each cue is compared with the same run with that cue off.
#include "render/hud.h"
#include "support/game_sandbox.h"
#include "support/ppm_image.h"
#include "support/process.h"
#include "support/route_script.h"
#include "support/screen_fonts.h"
#include "world/cave_map.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

RgbImage readPicture(const std::string& path) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(readPpm(path, image, error)) << error;
    return image;
}

// The window file of the sandbox again, with these lines of [cues] after it.
void setCues(GameSandbox& game, const std::string& cues) {
    game.tree.write("assets/settings/window_pellix.ini", "[window]\nwidth = " + std::to_string(game.width) +
                                                             "\nheight = " + std::to_string(game.height) +
                                                             "\n[cues]\n" + cues);
}

// A walk that ends two turns of the way short of the first key, some 12 m off, looking at it.
std::string lookAtFirstKeyFromAfar(std::vector<RouteWaypoint> route) {
    const std::size_t key = waypointIndex(route, "key1");
    route[key].floor = route[key - 2].floor;
    RouteWalk walk = levelWalk(0.25);
    walk.lastWaypoint = key;
    walk.interact = false;
    walk.lookAtLastTarget = true;
    walk.lookDistance = 10.0; // a few steps towards it, to face it
    walk.lookAbove = 0.0;
    return routeScript(route, walk) + "frames 4\n";
}

// One headless picture at the end of `script` (after Start); returns the game's output.
std::string picture(GameSandbox& game, const std::string& name, const std::string& script) {
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const ProcessResult result =
        game.run({"--run_headless", "--filename", name, "--fixed_dt", "0.25", "--mute", "--input_script",
                  game.tree.write(name + ".txt", clickLine(clicks.start) + script)});
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    return result.output;
}

class Findable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(hasXDisplay()); }
};

TEST_F(Findable, AKeyGlintsDownAPassage) {
    const std::string script = lookAtFirstKeyFromAfar(levelRoute());

    GameSandbox game(320, 200);
    game.linkAllAssets();
    picture(game, "glint", script);
    setCues(game, "key_glint = false\n");
    picture(game, "plain", script);
    const RgbImage glint = readPicture(game.gameFolder + "/glint.ppm");
    const RgbImage plain = readPicture(game.gameFolder + "/plain.ppm");
    ASSERT_EQ(glint.width, plain.width);
    // The key lies left of the middle of the view, the lantern's flame (which flickers) to the right.
    const PixelRegion nearKey{glint.width / 10, glint.height / 4, glint.width * 45 / 100,
                              glint.height * 65 / 100};
    const ImageDifference difference = compareImages(glint, plain, nearKey, 12);
    EXPECT_GT(difference.fractionDiffering, 0.002) << "the glint shows";
    // Lighter, not darker: the specks and the warm light on the key's stand.
    int lighter = 0;
    int darker = 0;
    for (int y = nearKey.y0; y < nearKey.y1; ++y) {
        for (int x = nearKey.x0; x < nearKey.x1; ++x) {
            const int change = static_cast<int>(glint.pixel(x, y)[0]) - plain.pixel(x, y)[0];
            lighter += change > 12;
            darker += change < -12;
        }
    }
    EXPECT_GT(lighter, 4 * darker + 3);
    // Away from the key the pictures agree: the glint is a small thing.
    const PixelRegion elsewhere{0, glint.height * 3 / 4, glint.width / 2, glint.height};
    EXPECT_LT(compareImages(glint, plain, elsewhere, 24).fractionDiffering, 0.001);
}

TEST_F(Findable, AKeysChimeIsHeardNearItCaptionedOnceAndStopsWhenTaken) {
    std::vector<RouteWaypoint> route = levelRoute();
    RouteWalk walk = levelWalk(0.25);
    walk.lastWaypoint = waypointIndex(route, "key1");
    walk.targets = levelTargets(projectAssetPath("meshes/cave_system_with_door.dae"));
    const glm::vec3 key = walk.targets.at("key1");

    GameSandbox game(160, 100);
    game.linkAllAssets();
    const std::string recording = game.tree.path("mix.wav");
    const std::string config =
        game.tree.write("alsoft.conf", "[general]\ndrivers = wave\n[wave]\nfile = " + recording + "\n");
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const std::string script =
        game.tree.write("walk.txt", clickLine(clicks.start) + routeScript(route, walk) + "frames 8\n");
    const auto run = [&] {
        return game.run({"--input_script", script, "--fixed_dt", "0.25", "--log_sound"}, "",
                        std::chrono::minutes(4), {"ALSOFT_CONF=" + config, "ALSOFT_DRIVERS=wave"});
    };
    const ProcessResult result = run();
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    ASSERT_EQ(result.output.find("Sound is off"), std::string::npos) << result.output;

    int starts = 0;
    int stops = 0;
    int captions = 0;
    for (const std::string& line : splitLines(result.output)) {
        glm::vec3 ears(0.0f);
        char what[64] = {};
        if (std::sscanf(line.c_str(), "Sound: mix %*f s, play %*f s, at (%f, %f, %f): %63[^\n]", &ears.x,
                        &ears.y, &ears.z, what) == 4) {
            const std::string cue = what;
            if (cue == "key_glint: key 1") {
                ++starts;
                EXPECT_LT(glm::length(ears - key), 22.0f) << "heard only near the key: " << line;
                EXPECT_GT(glm::length(ears - key), 10.0f) << "but from a way off: " << line;
            }
            stops += cue == "key_glint stops: key 1";
        }
        captions += line == std::string("Message: ") + faintChimeCaption;
    }
    EXPECT_EQ(starts, 1) << result.output;
    EXPECT_EQ(stops, 1) << "taken, the key falls silent";
    EXPECT_EQ(captions, 1) << "captioned the first time it is heard";

    setCues(game, "key_chime = false\n");
    const ProcessResult silent = run();
    EXPECT_EQ(silent.output.find("key_glint"), std::string::npos) << "the cue off";
    EXPECT_EQ(silent.output.find(faintChimeCaption), std::string::npos);
}

// Counts the map's lit pixels (the walked floor at full light) in the full map held open, and the
// key's mark at its place on the map.
struct MapReading {
    int litFloor = 0;
    int keyMark = 0;
};

MapReading readMap(const RgbImage& image, const glm::vec3& key) {
    const MinimapRect rect = minimapRect(image.width, image.height, MinimapView::Full);
    MapReading reading;
    const int top = image.height - static_cast<int>(rect.topRight.y);
    const int bottom = image.height - static_cast<int>(rect.bottomLeft.y);
    for (int y = top; y < bottom; ++y) {
        for (int x = static_cast<int>(rect.bottomLeft.x); x < static_cast<int>(rect.topRight.x); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            // The walked floor's own pale brown; the dimmed floor, flames and text are none of it.
            reading.litFloor += p[0] > 95 && p[0] < 200 && p[2] > 60 && p[2] < 140 && p[0] - p[2] < 70;
        }
    }
    const float u = (key.x - caveMap::minX) / caveMap::size;
    const float v = (key.z - caveMap::minZ) / caveMap::size;
    const int keyX = static_cast<int>(rect.bottomLeft.x + u * (rect.topRight.x - rect.bottomLeft.x));
    const int keyY = top + static_cast<int>(v * (rect.topRight.y - rect.bottomLeft.y));
    for (int y = keyY - 3; y <= keyY + 3; ++y) {
        for (int x = keyX - 3; x <= keyX + 3; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            reading.keyMark += p[0] > 200 && p[1] > 160 && p[2] < 90;
        }
    }
    return reading;
}

TEST_F(Findable, TheMapLightsTheFloorWalkedAndMarksAKeyOnceSeen) {
    const std::vector<RouteWaypoint> route = levelRoute();
    const glm::vec3 key = levelTargets(projectAssetPath("meshes/cave_system_with_door.dae")).at("key1");
    RouteWalk halfWay = levelWalk(0.25);
    halfWay.lastWaypoint = waypointIndex(route, "key1") / 2;
    halfWay.interact = false;
    const std::string seeKey = lookAtFirstKeyFromAfar(route);

    GameSandbox game(320, 200);
    game.linkAllAssets();
    // Held open once the run's hint has gone.
    const std::string holdMap = "wait 8\npress TAB\nframes 2\n";
    picture(game, "start", holdMap);
    picture(game, "half", routeScript(route, halfWay) + holdMap);
    picture(game, "key", seeKey + holdMap);
    setCues(game, "map_marks = false\n");
    picture(game, "unmarked", seeKey + holdMap);

    const MapReading start = readMap(readPicture(game.gameFolder + "/start.ppm"), key);
    const MapReading half = readMap(readPicture(game.gameFolder + "/half.ppm"), key);
    const MapReading seen = readMap(readPicture(game.gameFolder + "/key.ppm"), key);
    const MapReading unmarked = readMap(readPicture(game.gameFolder + "/unmarked.ppm"), key);
    EXPECT_GT(start.litFloor, 0) << "the floor around the start";
    EXPECT_GT(half.litFloor, start.litFloor * 3 / 2) << "the walk lights the floor along it";
    EXPECT_GT(seen.litFloor, half.litFloor * 5 / 4);
    EXPECT_GT(unmarked.litFloor, seen.litFloor * 3 / 2) << "the cue off: the whole map in full light";
    EXPECT_EQ(start.keyMark, 0) << "not seen yet";
    EXPECT_GT(seen.keyMark, 4) << "seen: marked where it lies";
    EXPECT_EQ(unmarked.keyMark, 0);
}

TEST_F(Findable, AtTheDoorWithAKeyMissingAPromptSaysSoBeforeEIsPressed) {
    std::vector<RouteWaypoint> route = levelRoute();
    for (RouteWaypoint& waypoint : route) {
        if (waypoint.kind == "key2") {
            waypoint.kind = "walk";
        }
    }
    RouteWalk walk = levelWalk(0.25);
    walk.lookAtLastTarget = true; // ends looking at the door, E never pressed there
    const std::string script = routeScript(route, walk) + "frames 4\n";

    GameSandbox game(480, 270);
    game.linkAllAssets();
    const std::string output = picture(game, "locked", script);
    EXPECT_NE(output.find("keys 1/2"), std::string::npos) << output;
    EXPECT_EQ(output.find(oneKeyMissingMessage), std::string::npos) << "no knock: E was not pressed";
    setCues(game, "locked_door_prompt = false\n");
    picture(game, "quiet", script);

    const FaceMetrics& metrics = screenFonts().standard;
    const UiSize ui = hudUiSize(game.width, game.height, 1.0f, metrics);
    SessionState atDoor;
    atDoor.nearDoor = true;
    atDoor.keyCount = 1;
    const PromptLines prompt = lockedDoorPromptLine(atDoor, true, ui, metrics);
    ASSERT_EQ(prompt.count, 1u);
    const TextBox box = measureText(metrics, prompt.texts[0], prompt.x[0], prompt.y, prompt.scale);
    const PixelRegion region{static_cast<int>(box.x), game.height - static_cast<int>(box.top()),
                             static_cast<int>(box.right()) + 1, game.height - static_cast<int>(box.y) + 1};
    const auto whitePixels = [&](const RgbImage& image) {
        int white = 0;
        for (int y = region.y0; y < region.y1; ++y) {
            for (int x = region.x0; x < region.x1; ++x) {
                const std::uint8_t* p = image.pixel(x, y);
                white += p[0] > 220 && p[1] > 220 && p[2] > 220;
            }
        }
        return white;
    };
    const int shown = whitePixels(readPicture(game.gameFolder + "/locked.ppm"));
    const int quiet = whitePixels(readPicture(game.gameFolder + "/quiet.ppm"));
    EXPECT_GT(shown, 60) << "white letters on their band";
    EXPECT_LT(quiet * 4, shown) << "the cue off";
}

} // namespace
