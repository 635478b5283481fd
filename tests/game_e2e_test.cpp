// The whole game, end to end: the real executable in a project tree of its own, driven by input
// scripts with a fixed frame time so every run plays out the same way.

#include "render/menu_screens.h"
#include "support/game_sandbox.h"
#include "support/picture_readers.h"
#include "support/ppm_image.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string timeUpLine = "::: Time's up! The cave has collapsed... poor Tobolt :::";

int countLines(const std::string& text, const std::string& line) {
    const auto lines = splitLines(text);
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::string lastLine(const std::string& text) {
    const auto lines = splitLines(text);
    return lines.empty() ? std::string() : lines.back();
}

// The play time in a summary line, or -1.
double summaryPlayTime(const std::string& summary) {
    const std::string marker = "play time ";
    const auto at = summary.find(marker);
    return at == std::string::npos ? -1.0 : std::atof(summary.c_str() + at + marker.size());
}

// The "player at (x, y, z)" of a summary line.
bool summaryPlayerPosition(const std::string& summary, double position[3]) {
    const auto at = summary.find("player at (");
    return at != std::string::npos && std::sscanf(summary.c_str() + at, "player at (%lf, %lf, %lf)",
                                                  &position[0], &position[1], &position[2]) == 3;
}

std::size_t waypointIndex(const std::vector<RouteWaypoint>& route, const std::string& kind) {
    for (std::size_t i = 0; i < route.size(); ++i) {
        if (route[i].kind == kind) {
            return i;
        }
    }
    ADD_FAILURE() << "the route has no " << kind;
    return 0;
}

// Where a key looked at by RouteWalk::lookAtLastTarget shows: below the middle, left of the arm.
PixelRegion keyRegion(const RgbImage& image) {
    return {image.width * 3 / 10, image.height * 55 / 100, image.width * 7 / 10, image.height * 95 / 100};
}

RgbImage readPicture(const std::string& path) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(readPpm(path, image, error)) << error;
    return image;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool hasLineStartingWith(const std::string& text, const std::string& prefix) {
    for (const std::string& line : splitLines(text)) {
        if (line.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

class GameEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(hasXDisplay()); }
};

// --- Refused and failed starts ------------------------------------------------------------------

struct MissingFontCase {
    const char* name;
    const char* file;
    const char* replacement; // a file put in the font's place, or null to remove it
    const char* line;        // the last line
};

class MissingFontTest : public ::testing::TestWithParam<MissingFontCase> {};

TEST_P(MissingFontTest, EndsAtOnceWithItsLineAndStatusMinusOne) {
    GameSandbox game;
    game.linkAllAssets();
    const std::string font = std::string("fonts/") + GetParam().file;
    if (GetParam().replacement) {
        game.replaceAsset(font, std::string(PELLIX_SOURCE_DIR) + "/" + GetParam().replacement);
    } else {
        game.removeAsset(font);
    }
    const ProcessResult result = game.run({});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(lastLine(result.output), GetParam().line) << result.output;
    EXPECT_FALSE(hasLineStartingWith(result.output, "Read shader: ")) << "fonts come before every shader";
}

// The line names the file and FreeType's own reason.
INSTANTIATE_TEST_SUITE_P(
    GameEndToEnd, MissingFontTest,
    ::testing::Values(MissingFontCase{"Standard", "calibril.ttf", nullptr,
                                      "ERROR::FREETYPE: Failed to load standard font: "
                                      "../../../assets/fonts/calibril.ttf: cannot open resource"},
                      MissingFontCase{"Title", "edo.ttf", nullptr,
                                      "ERROR::FREETYPE: Failed to load title font: "
                                      "../../../assets/fonts/edo.ttf: cannot open resource"},
                      MissingFontCase{"NotAFont", "edo.ttf", "README.md",
                                      "ERROR::FREETYPE: Failed to load title font: "
                                      "../../../assets/fonts/edo.ttf: unknown file format"}),
    [](const ::testing::TestParamInfo<MissingFontCase>& info) { return std::string(info.param.name); });

TEST_F(GameEndToEnd, MissingShaderFileStopsWithItsName) {
    GameSandbox game;
    game.linkAllAssets();
    game.removeAsset("shaders/bloom_final.frag");
    const ProcessResult result = game.run({});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 1);
    const auto lines = splitLines(result.output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Read shader: assets/shaders/bloom_final.vert");
    EXPECT_EQ(lines.back(), "Could not find shader file: assets/shaders/bloom_final.frag");
}

TEST_F(GameEndToEnd, FontFoundTwiceByTheAssetSearchIsReportedAsAmbiguous) {
    // Started from a folder where the fixed font path leads nowhere, the search takes over and meets
    // two copies of the font: one beside the game and the project's own.
    GameSandbox game;
    game.linkAllAssets();
    const std::string nearest =
        game.copyProjectAsset("fonts/calibril.ttf", "build/game/bin/assets/fonts/calibril.ttf");
    const std::string elsewhere = game.tree.makeDirectory("build");
    ASSERT_FALSE(fs::exists(fs::path(elsewhere) / "../../../assets/fonts/calibril.ttf"));
    const ProcessResult result = game.run({}, elsewhere);
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 1);
    const std::vector<std::string> expectedTail = {
        "Ambiguous asset file path: 'assets/fonts/calibril.ttf'Found this path at multiple locations. Don't "
        "know which one shall be used. Candidates are:",
        "  - " + nearest,
        "  - " + game.tree.path("assets/fonts/calibril.ttf"),
        "Remove all duplicates to fix this!",
    };
    const auto lines = splitLines(result.output);
    ASSERT_GE(lines.size(), expectedTail.size()) << result.output;
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(expectedTail.size()), lines.end()),
              expectedTail);
}

TEST_F(GameEndToEnd, LevelMeshThePhysicsCannotTakeStopsWithTheCookingLine) {
    GameSandbox game;
    game.linkAllAssets();
    game.replaceAsset("meshes/cave_system_with_door.dae",
                      std::string(PELLIX_SOURCE_DIR) + "/tests/data/cave_lines_only.dae");
    const ProcessResult result = game.run({});
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(lastLine(result.output), "Failed to cook triangle mesh.");
}

struct BrokenLevelCase {
    std::string name;
    std::string replacement; // under tests/data; empty: the cave file is missing
    std::string reason;      // the end of the line the game stops with
};

// A level that cannot be played ends the game with a line naming the file and why, never a won game.
TEST_F(GameEndToEnd, UnplayableLevelStopsWithTheFileAndTheReason) {
    const std::vector<BrokenLevelCase> cases = {
        {"missing", "", "Unable to open file"},
        {"cut short", "model_truncated.dae", ""},
        {"without door and keys", "model_names.dae", "it has no node named \"Door\", \"Key_1\", \"Key_2\""},
        {"no floor under the start", "level_without_floor.dae", "there is no floor under the start point"},
        {"the importer crashes on it", "level_importer_crash.dae", "the importer crashed on it ("},
    };
    for (const BrokenLevelCase& test : cases) {
        SCOPED_TRACE(test.name);
        GameSandbox game;
        game.linkAllAssets();
        if (test.replacement.empty()) {
            game.removeAsset("meshes/cave_system_with_door.dae");
        } else {
            game.replaceAsset("meshes/cave_system_with_door.dae",
                              std::string(PELLIX_SOURCE_DIR) + "/tests/data/" + test.replacement);
        }
        const ProcessResult result = game.run({});
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output << result.errors;
        EXPECT_EQ(result.exitStatus, 1);
        const std::string line = lastLine(result.output);
        EXPECT_EQ(line.rfind("Could not load the level '", 0), 0u) << line;
        EXPECT_NE(line.find("cave_system_with_door.dae': "), std::string::npos) << line;
        EXPECT_NE(line.find(test.reason), std::string::npos) << line;
    }
}

TEST_F(GameEndToEnd, MissingSceneryIsReportedAndTheGameGoesOn) {
    GameSandbox game;
    game.linkAllAssets();
    game.removeAsset("meshes/tobolt.dae");
    const std::string script = game.tree.write("quit.txt", "frames 2\npress ESCAPE\nrelease ESCAPE\n");
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.05"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.output.find("Could not load '"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("tobolt.dae': "), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(". Going on without it."), std::string::npos) << result.output;
}

TEST_F(GameEndToEnd, MalformedScriptIsRefusedBeforeAWindowOpens) {
    GameSandbox game;
    game.linkAllAssets();
    const std::string script = game.tree.write("demo.txt", "click 10 10\nwait 1\npress Q\n");
    const ProcessResult result = game.run({"--input_script", script});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 2);
    const std::vector<std::string> expected = {
        "::: WELCOME TO TOBOLT PELLIX - Orrindel :::",
        script + ":3: unknown key 'Q' (keys: W A S D SPACE E M L T N P ESCAPE F1 F2 F12)",
    };
    EXPECT_EQ(splitLines(result.output), expected);

    const ProcessResult missing = game.run({"--input_script", game.tree.path("no_such_demo.txt")});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_EQ(lastLine(missing.output),
              game.tree.path("no_such_demo.txt") + ": cannot open the script: No such file or directory");
}

// --- Playing -----------------------------------------------------------------------------------

TEST_F(GameEndToEnd, WaitingOnAfterStartLosesOnceWhenTheTimeRunsOut) {
    // Hundreds of frames: a tiny window keeps the software rasteriser's share small.
    GameSandbox game(128, 80);
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const std::string script = game.tree.write("lose.txt", clickLine(clicks.start) + "wait 185\n");
    // A quarter second per frame keeps the 180 s run short; it is also the longest frame counted.
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.25"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(countLines(result.output, timeUpLine), 1) << result.output;
    const std::string summary = lastLine(result.output);
    EXPECT_EQ(summary.rfind("Script finished: state Lost, play time 180.0 s, keys 0/2, player at (", 0), 0u)
        << summary;
    EXPECT_TRUE(endsWith(summary, "states Title > Playing > Lost")) << summary;
}

// A scripted escape: won, back to the title, quit. Kept only in a records file named for it, in its
// place among the runs there; without one, the player's own records are never touched.
TEST_F(GameEndToEnd, WalkingTheRouteWinsThenMenuLeadsToTheTitleAndQuitEnds) {
    GameSandbox game(128, 80);
    game.linkAllAssets();
    const std::string script =
        game.tree.write("win.txt", escapeDemo(game.width, game.height, levelRoute(), levelWalk(0.25)));
    const std::string records = game.tree.write("records.txt", "150.000 2026-12-01T10:00:00Z full\n");
    const std::string playersRecords =
        std::string(std::getenv("XDG_DATA_HOME")) + "/tobolt-pellix/best_escapes.txt";
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "--records named" : "no --records");
        std::vector<std::string> arguments = {"--input_script", script, "--fixed_dt", "0.25"};
        if (named) {
            arguments.insert(arguments.end(), {"--records", records});
        }
        const ProcessResult result = game.run(arguments);
        ASSERT_TRUE(result.exited) << result.output << result.errors;
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(countLines(result.output, timeUpLine), 0);
        const std::string summary = lastLine(result.output);
        EXPECT_EQ(summary.rfind("Script finished: state Quit, play time ", 0), 0u) << summary;
        EXPECT_NE(summary.find(" s, keys 2/2, "), std::string::npos) << summary;
        EXPECT_TRUE(endsWith(summary, "states Title > Playing > Won > Title > Quit")) << summary;
        EXPECT_GT(summaryPlayTime(summary), 60.0) << summary;
        EXPECT_LT(summaryPlayTime(summary), 120.0) << summary;
        EXPECT_EQ(hasLineStartingWith(result.output, "New best! "), named) << result.output;
        EXPECT_FALSE(std::filesystem::exists(playersRecords));
    }
    // The escape went in first, before the slower run that was there.
    std::vector<std::string> kept;
    for (const std::string& line : splitLines(readWholeFile(records))) {
        if (!line.empty() && line[0] != ';') {
            kept.push_back(line);
        }
    }
    ASSERT_EQ(kept.size(), 2u) << readWholeFile(records);
    EXPECT_LT(std::stod(kept[0]), 120.0) << kept[0];
    EXPECT_EQ(kept[1], "150.000 2026-12-01T10:00:00Z full");
}

TEST_F(GameEndToEnd, RecordedInputReplaysToTheSameEnd) {
    GameSandbox game;
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    // Everything a player does: click, turn and look down, walk, jump, strafe, toggle the map, press E.
    const std::string played = game.tree.write(
        "played.txt", clickLine(clicks.start) + "frames 2\nmouse 350 0\nframes 1\npress W\nframes 6\n"
                                                "mouse -120 45\ntap SPACE\nframes 3\nrelease W\npress D\n"
                                                "wait 0.5\nrelease D\ntap M\nframes 2\ntap E\n");
    const std::string recording = game.tree.path("recorded.txt");
    // The scripted events reach the same handlers as a player's, so they are recorded like them.
    const ProcessResult original =
        game.run({"--input_script", played, "--record_input", recording, "--fixed_dt", "0.05"});
    ASSERT_EQ(original.exitStatus, 0) << original.output << original.errors;
    const ProcessResult replay = game.run({"--input_script", recording, "--fixed_dt", "0.05"});
    ASSERT_EQ(replay.exitStatus, 0) << replay.output << replay.errors;

    const std::string originalEnd = lastLine(original.output);
    const std::string replayEnd = lastLine(replay.output);
    EXPECT_EQ(originalEnd.rfind("Script finished: state Playing", 0), 0u) << originalEnd;
    double start[3] = {};
    double end[3] = {};
    ASSERT_TRUE(summaryPlayerPosition(originalEnd, end)) << originalEnd;
    EXPECT_GT(std::hypot(end[0] - start[0], end[2] - start[2]), 1.0) << "the player walked";
    // Both end on the frame of the last event, E let go, in mid-jump.
    EXPECT_EQ(replayEnd, originalEnd);
}

TEST_F(GameEndToEnd, PauseStopsTheClockAndItsButtonsResumeAndLeadToTheTitle) {
    GameSandbox game(128, 80);
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    // Half a minute paused, resumed by its button, paused again by P and left through Menu.
    const std::string script = game.tree.write(
        "pause.txt", clickLine(clicks.start) + "frames 4\ntap P\nwait 30\n" + clickLine(clicks.resume) +
                         "frames 4\ntap P\nframes 2\n" + clickLine(clicks.pausedMenu) + "frames 2\n");
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.25"});
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::string summary = lastLine(result.output);
    EXPECT_TRUE(endsWith(summary, "states Title > Playing > Paused > Playing > Paused > Title")) << summary;
    EXPECT_LT(summaryPlayTime(summary), 3.0) << "the paused half minute never reached the clock: " << summary;
}

TEST(EscapeDemo, ShippedDemoWalksTheCurrentRoute) {
    // The demo the game ships (--demo, the title screen's preview, the timedemo);
    // PELLIX_UPDATE_REFERENCES=1 writes it afresh.
    const std::string path = projectAssetPath("demos/escape.txt");
    const std::string expected = shippedDemo(levelRoute(), levelWalk(0.25));
    if (std::getenv("PELLIX_UPDATE_REFERENCES")) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << expected;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream shipped;
    shipped << file.rdbuf();
    EXPECT_EQ(shipped.str(), expected) << "regenerate with PELLIX_UPDATE_REFERENCES=1";
}

// The shipped demo is written in game seconds: the game starts its run and it escapes at the step of
// the headless demo (1/15 s) and at the longest step the clock counts (0.25 s). Each run also writes
// the four stills of the escape.
TEST_F(GameEndToEnd, ShippedDemoEscapesAtAnyFixedStep) {
    for (const char* step : {"0.0666666667", "0.25"}) {
        SCOPED_TRACE(step);
        // Hundreds of frames: a tiny window and the fast picture keep the rasteriser's share small.
        GameSandbox game(128, 80);
        game.linkAllAssets();
        game.tree.write("assets/settings/renderer_standard.ini", "[renderer]\nquality = fast\n");
        const std::string stills = game.tree.path("stills");
        const std::string records = game.tree.path("records/best_escapes.txt");
        const ProcessResult result = game.run({"--demo", "assets/demos/escape.txt", "--fixed_dt", step,
                                               "--stills", stills, "--mute", "--records", records});
        // A demo's escape is no player's: it never counts among the best escapes.
        EXPECT_FALSE(std::filesystem::exists(records)) << result.output;
        EXPECT_EQ(result.output.find("New best"), std::string::npos) << result.output;
        ASSERT_TRUE(result.exited) << result.output << result.errors;
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        const auto lines = splitLines(result.output);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(endsWith(lines[lines.size() - 2], "states Playing > Won")) << lines[lines.size() - 2];
        const std::string summary = lines.back();
        EXPECT_EQ(summary.rfind("Escaped in ", 0), 0u) << summary;
        EXPECT_TRUE(endsWith(summary, " s with 2 keys.")) << summary;
        for (const char* still : {"escape_1_start", "escape_2_key1", "escape_3_key2", "escape_4_door"}) {
            RgbImage picture;
            std::string error;
            EXPECT_TRUE(readPng(stills + "/" + still + ".png", picture, error)) << error;
            EXPECT_EQ(picture.width, game.width) << still;
            EXPECT_EQ(picture.height, game.height) << still;
        }
    }
}

TEST_F(GameEndToEnd, ADemoIsRefusedWhenItDependsOnTheWindowOrTheStep) {
    GameSandbox game;
    game.linkAllAssets();
    const std::string clicks = game.tree.write("clicks.txt", "wait 1\nclick 10 10\n");
    const ProcessResult result = game.run({"--demo", clicks});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(lastLine(result.output),
              clicks + ":2: a demo has no clicks: the game starts its run, and it fits any window");
}

// A demo that waits beyond its run: a wait longer than a script may hold is refused with its line; a
// day's wait ends with the run, after three seconds of the lost screen, and says it did not escape.
TEST_F(GameEndToEnd, ADemoEndsWithItsRunHoweverLongItWaits) {
    GameSandbox game(128, 80);
    game.linkAllAssets();
    game.tree.write("assets/settings/renderer_standard.ini", "[renderer]\nquality = fast\n");
    const std::string forever = game.tree.write("forever.txt", "press W\nwait 1e300\n");
    const ProcessResult refused = game.run({"--demo", forever, "--fixed_dt", "0.25", "--mute"});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(lastLine(refused.output),
              forever + ":2: 'wait 1e300' is longer than a script may wait: at most 604800 seconds (a week)");

    const std::string day = game.tree.write("day.txt", "wait 86400\n");
    const ProcessResult result = game.run({"--demo", day, "--fixed_dt", "0.25", "--mute"});
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitStatus, 4) << result.output;
    const auto lines = splitLines(result.output);
    ASSERT_GE(lines.size(), 2u);
    // 720 frames of play, the lost screen's first and 12 more: 3 s of game time.
    EXPECT_EQ(
        lines[lines.size() - 2].rfind("Script stopped before its end: state Lost, play time 180.0 s", 0), 0u)
        << lines[lines.size() - 2];
    EXPECT_TRUE(endsWith(lines[lines.size() - 2], "states Playing > Lost")) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), "The demo did not escape: 0 keys in 180.0 s, state Lost.");
    EXPECT_EQ(countLines(result.output, timeUpLine), 1);
}

// Left alone on the title screen the game plays its demo; a key, a click or a gamepad's stick of the
// player ends it without starting a run, and that key does nothing else (Escape would close the game).
TEST_F(GameEndToEnd, TheTitlePlaysItsDemoWhenLeftAloneAndAKeyOrClickEndsIt) {
    GameSandbox game(128, 80, "attract_idle_seconds = 1\n");
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    struct Ending {
        const char* name;
        std::string before; // at the start, before the title has waited its idle time
        std::string during; // while the demo plays
    };
    const Ending endings[] = {
        {"key", "", "tap ESCAPE\n"},
        {"click on Start", "", clickLine(clicks.start)},
        {"a stick of the pad", "pad connect\n", "pad axis LEFT_Y -0.8\nwait 0.25\npad axis LEFT_Y 0\n"},
    };
    for (const auto& [name, before, ending] : endings) {
        SCOPED_TRACE(name);
        // The ending comes in the demo; the script ends before the idle time has passed again.
        const std::string script = game.tree.write("idle.txt", before + "wait 4\n" + ending + "wait 0.5\n");
        const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.25", "--mute"});
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
        const std::string summary = lastLine(result.output);
        EXPECT_EQ(summary.rfind("Script finished: state Title, ", 0), 0u) << summary;
        EXPECT_TRUE(endsWith(summary, "states Title > Playing > Title")) << summary;
    }
}

// The preview is the demo's alone: the player moving the mouse while it plays does not turn it
// (it walks where the demo walks), the script's summary telling where the preview's player stands.
TEST_F(GameEndToEnd, ThePlayersMouseDoesNotTurnThePreview) {
    GameSandbox game(128, 80, "attract_idle_seconds = 1\n");
    game.linkAllAssets();
    auto previewPlace = [&](const std::string& duringPreview) {
        const std::string script = game.tree.write("preview.txt", "wait 2\n" + duringPreview + "wait 3\n");
        const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.25", "--mute"});
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
        const std::string summary = lastLine(result.output);
        EXPECT_TRUE(endsWith(summary, "states Title > Playing")) << summary;
        return summary.substr(summary.find("player at "));
    };
    // The same frames either way: only the motion differs.
    const std::string alone = previewPlace("mouse 0 0\nwait 0.5\nmouse 0 0\n");
    EXPECT_EQ(previewPlace("mouse 400 0\nwait 0.5\nmouse 0 300\n"), alone);
}

// Flames are seeded from the clock, so two runs never draw exactly the same picture: these bounds
// leave room for the flickering flames and nothing else.
constexpr double maxMeanDifference = 3.0;
constexpr double maxDifferingFraction = 0.03;
constexpr int differingThreshold = 40;

TEST_F(GameEndToEnd, HeadlessRunWritesTheLitCaveOnEveryPlayingFrame) {
    GameSandbox game(240, 150);
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const std::string picturePath = game.gameFolder + "/view.ppm";
    const std::vector<std::string> headless = {"--run_headless", "--filename", "view", "--fixed_dt", "0.25"};
    auto withScript = [&](const std::string& script) {
        std::vector<std::string> arguments = headless;
        arguments.push_back("--input_script");
        arguments.push_back(script);
        return arguments;
    };

    // The title screen writes nothing.
    ProcessResult result = game.run(withScript(game.tree.write("title.txt", "frames 4\n")));
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_FALSE(fs::exists(picturePath));

    result = game.run(withScript(game.tree.write("look.txt", clickLine(clicks.start) + "frames 3\n")));
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    std::ifstream file(picturePath);
    std::string magic;
    file >> magic;
    EXPECT_EQ(magic, "P3") << "plain-text PPM";
    const RgbImage picture = readPicture(picturePath);
    ASSERT_EQ(picture.width, game.width);
    ASSERT_EQ(picture.height, game.height);

    const ImageLight light = measureLight(picture, wholeImage(picture));
    EXPECT_GT(light.meanLuminance, 8.0) << "lit";
    EXPECT_GT(light.luminanceSpread, 20.0) << "not uniform";
    EXPECT_GT(light.flamePixels, 40u) << "flames in view";

    const std::string reference = std::string(PELLIX_SOURCE_DIR) + "/tests/data/headless_start_240x150.ppm";
    if (std::getenv("PELLIX_UPDATE_REFERENCES")) {
        ASSERT_TRUE(writeBinaryPpm(reference, picture));
    }
    const ImageDifference difference =
        compareImages(picture, readPicture(reference), wholeImage(picture), differingThreshold);
    EXPECT_LT(difference.meanAbsolute, maxMeanDifference);
    EXPECT_LT(difference.fractionDiffering, maxDifferingFraction);
}

// The lantern's flame, seen from the eye: where the flame-coloured pixels of the lantern's side of
// the view gather. The lantern hangs right of the middle; the torches of the start are to the left.
struct FlameSpot {
    int pixels = 0;
    double x = 0.0, y = 0.0;
};

FlameSpot lanternFlame(const RgbImage& image) {
    FlameSpot spot;
    for (int y = 0; y < image.height; ++y) {
        for (int x = image.width * 55 / 100; x < image.width * 85 / 100; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            if (p[0] >= 200 && p[1] >= 110 && p[2] <= 150) {
                ++spot.pixels;
                spot.x += x;
                spot.y += y;
            }
        }
    }
    if (spot.pixels > 0) {
        spot.x /= spot.pixels;
        spot.y /= spot.pixels;
    }
    return spot;
}

// The flame burns on the lantern's wick while the player walks and jumps, where it burns standing:
// it neither trails behind a walk nor hangs below a jump. Walked up against a wall (the eye 0.3 m
// from the rock, the lantern well inside it) the lantern and its flame still show whole.
TEST_F(GameEndToEnd, TheLanternAndItsFlameShowOnTheWickWalkingJumpingAndAtAWall) {
    GameSandbox game(320, 200);
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const auto lastPicture = [&](std::string name, const std::string& moves) {
        std::replace(name.begin(), name.end(), ' ', '_');
        const std::string script =
            game.tree.write(name + ".txt", clickLine(clicks.start) + "frames 30\n" + moves);
        const std::string picture = game.tree.path(name);
        const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.05",
                                               "--run_headless", "--filename", picture, "--mute"});
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
        return lanternFlame(readPicture(picture + ".ppm"));
    };
    const FlameSpot standing = lastPicture("standing", "frames 1\n");
    ASSERT_GT(standing.pixels, 100);
    struct Move {
        const char* name;
        const char* script;
    };
    const Move moves[] = {
        {"walking", "press W\nframes 20\n"},
        {"rising in a jump", "press SPACE\nframes 6\n"},
        {"falling from a jump", "press SPACE\nframes 22\n"},
        {"against a wall", "mouse 900 0\nframes 1\npress W\nframes 60\nrelease W\nframes 30\n"},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        const FlameSpot moving = lastPicture(move.name, move.script);
        EXPECT_GT(moving.pixels, standing.pixels / 2);
        EXPECT_LT(moving.pixels, standing.pixels * 3 / 2);
        // The flame flickers by a pixel or two and the walk and the landing sway the lantern by a few
        // centimetres (up to 7 pixels seen); a flame left behind by the walk is ten or more pixels off,
        // one hanging below a jump seventy.
        EXPECT_NEAR(moving.x, standing.x, 8.0);
        EXPECT_NEAR(moving.y, standing.y, 8.0);
    }
}

TEST_F(GameEndToEnd, FastQualityDrawsTheSceneSmallerAndSaysSo) {
    GameSandbox game(320, 200);
    game.linkAllAssets();
    game.tree.write("assets/settings/renderer_standard.ini",
                    "[renderer]\nquality = fast\nrender_scale = 0.25\n");
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    const std::string script = game.tree.write("look.txt", clickLine(clicks.start) + "frames 3\n");
    const std::string picture = game.tree.path("fast");
    const ProcessResult result =
        game.run({"--input_script", script, "--fixed_dt", "0.05", "--run_headless", "--filename", picture});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.output.find("Picture: quality fast, render scale 0.25 (80 x 50) on "), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Headless pictures: quality fast, render scale 0.25 (80 x 50)."),
              std::string::npos)
        << result.output;
    RgbImage image;
    std::string error;
    ASSERT_TRUE(readPpm(picture + ".ppm", image, error)) << error;
    EXPECT_EQ(image.width, 80);
    EXPECT_EQ(image.height, 50);
}

// Pixels of a region whose every channel reaches `floor`: white text, not a warm flame.
int whitePixels(const RgbImage& image, const PixelRegion& region, int floor) {
    int count = 0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            const std::uint8_t* rgb = image.pixel(x, y);
            count += std::min({rgb[0], rgb[1], rgb[2]}) >= floor ? 1 : 0;
        }
    }
    return count;
}

// The HUD goes over the finished picture at the window's pixels in every quality: the composition's
// exposure curve never reaches full white, and a scene drawn at a quarter of the window would
// stretch the text into blocks. So the time line reads as the same crisp white either way.
TEST_F(GameEndToEnd, TheHudIsDrawnOverTheCompositionAtTheWindowsSize) {
    const struct {
        const char* name;
        const char* renderer;
    } qualities[] = {
        {"full", "[renderer]\nquality = full\n"},
        {"fast at a quarter", "[renderer]\nquality = fast\nrender_scale = 0.25\ntarget_fps = 0\n"},
    };
    int fullWhite = 0;
    for (const auto& quality : qualities) {
        SCOPED_TRACE(quality.name);
        GameSandbox game(960, 600);
        game.linkAllAssets();
        game.tree.write("assets/settings/renderer_standard.ini", quality.renderer);
        const std::string script =
            game.tree.write("shoot.txt", clickLine(screenClicks(game.width, game.height).start) +
                                             "frames 3\ntap F12\nframes 2\n");
        const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.25", "--mute"});
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
        std::vector<fs::path> shots;
        for (const auto& entry : fs::directory_iterator(game.gameFolder + "/screenshots")) {
            shots.push_back(entry.path());
        }
        ASSERT_EQ(shots.size(), 1u);
        RgbImage picture;
        std::string error;
        ASSERT_TRUE(readPng(shots[0].string(), picture, error)) << error;
        // The top tenth of the window's middle third, where the time line stands.
        const PixelRegion timeLine{game.width / 3, 0, game.width * 2 / 3, game.height / 10};
        const int white = whitePixels(picture, timeLine, 245);
        EXPECT_GT(white, 10);
        if (fullWhite == 0) {
            fullWhite = white;
        } else {
            EXPECT_NEAR(white, fullWhite, fullWhite / 4) << "the same text, as sharp";
        }
    }
}

TEST_F(GameEndToEnd, StartingAfterAWinBeginsAFreshEscape) {
    const std::vector<RouteWaypoint> route = levelRoute();
    RouteWalk toFirstKey = levelWalk(0.25);
    toFirstKey.lastWaypoint = waypointIndex(route, "key1");
    toFirstKey.interact = false;
    toFirstKey.lookAtLastTarget = true;
    const std::string lookAtFirstKey = routeScript(route, toFirstKey) + "frames 3\n";

    GameSandbox game(240, 150);
    game.linkAllAssets();
    const ScreenClicks clicks = screenClicks(game.width, game.height);
    auto play = [&](const std::string& name, const std::string& script) {
        const ProcessResult result = game.run({"--run_headless", "--filename", name, "--fixed_dt", "0.25",
                                               "--input_script", game.tree.write(name + ".txt", script)});
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
        return lastLine(result.output);
    };

    // A first escape, walked up to the first key: the key lies there.
    const std::string first = play("first", clickLine(clicks.start) + lookAtFirstKey);
    // The same with the key taken, to show the view tells the two apart.
    const std::string taken = play("taken", clickLine(clicks.start) + lookAtFirstKey + "tap E\nframes 3\n");
    EXPECT_NE(taken.find("keys 1/2"), std::string::npos) << taken;
    // A whole escape, back to the title, and the same walk in the new one.
    const std::string again =
        play("again", clickLine(clicks.start) + routeScript(route, levelWalk(0.25)) + "frames 2\n" +
                          clickLine(clicks.menu) + "frames 2\n" + clickLine(clicks.start) + lookAtFirstKey);

    EXPECT_TRUE(endsWith(again, "states Title > Playing > Won > Title > Playing")) << again;
    EXPECT_NE(again.find("keys 0/2"), std::string::npos) << again;
    EXPECT_EQ(summaryPlayTime(again), summaryPlayTime(first)) << "the clock started over";
    double firstPosition[3] = {};
    double againPosition[3] = {};
    ASSERT_TRUE(summaryPlayerPosition(first, firstPosition)) << first;
    ASSERT_TRUE(summaryPlayerPosition(again, againPosition)) << again;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(againPosition[axis], firstPosition[axis], 0.3) << "walked from the start, axis " << axis;
    }

    const RgbImage firstView = readPicture(game.gameFolder + "/first.ppm");
    const RgbImage takenView = readPicture(game.gameFolder + "/taken.ppm");
    const RgbImage againView = readPicture(game.gameFolder + "/again.ppm");
    // No flame burns there, so what tells the views apart is the key. The two walks may end a hair
    // apart, which shifts edges by a pixel: only differences beyond such a shift count.
    const double keyGone = fractionUnmatched(firstView, takenView, keyRegion(firstView), 30, 1);
    ASSERT_GT(keyGone, 0.01) << "the key shows in the view";
    const double fresh = fractionUnmatched(firstView, againView, keyRegion(firstView), 30, 1);
    EXPECT_LT(fresh, keyGone / 4) << "the key is drawn again";
}

} // namespace

namespace {

// With the crosshair on, a run's picture gains a small dot at its centre.
TEST(CrosshairInTheGame, OnItDrawsASmallDotAtTheCentre) {
    RgbImage pictures[2];
    for (int on = 0; on < 2; ++on) {
        GameSandbox game(320, 200, on != 0 ? "[ui]\ncrosshair = true\n" : "");
        game.linkAllAssets();
        const ScreenClicks clicks = screenClicks(game.width, game.height);
        const std::string script = game.tree.write("look.txt", clickLine(clicks.start) + "frames 3\n");
        const std::string picture = game.tree.path("view");
        const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.05",
                                               "--run_headless", "--filename", picture, "--mute"});
        ASSERT_TRUE(result.exited) << result.output << result.errors;
        EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
        std::string error;
        ASSERT_TRUE(readPpm(picture + ".ppm", pictures[on], error)) << error;
    }
    ASSERT_EQ(pictures[0].width, pictures[1].width);
    // The dot is far lighter than what it covers. The middle third of the picture holds only the
    // cave (the lines of text and the map lie outside it, and may differ between two runs).
    int changed = 0;
    for (int y = pictures[0].height / 3; y < pictures[0].height * 2 / 3; ++y) {
        for (int x = pictures[0].width / 3; x < pictures[0].width * 2 / 3; ++x) {
            const std::uint8_t* off = pictures[0].pixel(x, y);
            const std::uint8_t* on = pictures[1].pixel(x, y);
            const int lighter = std::min({on[0] - off[0], on[1] - off[1], on[2] - off[2]});
            if (lighter > 60) {
                ++changed;
                EXPECT_NEAR(x, 160, 3) << y;
                EXPECT_NEAR(y, 100, 3) << x;
            }
        }
    }
    EXPECT_GE(changed, 4) << "a dot of at least 2 x 2 pixels";
}

} // namespace
