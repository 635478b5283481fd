// The real game on a live window, driven by real X input from xdotool while it runs: quick taps on
// slow frames, a window resized under the game, clicks on the middle of a drawn button, and the
// debug views that touch only the cave.

#include "support/display_input_lock.h"
#include "support/game_sandbox.h"
#include "support/picture_readers.h"
#include "support/ppm_image.h"
#include "support/process.h"
#include "support/route_script.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hasXDisplay());
        std::string missing;
        if (!commandsInstalled({"xdotool"}, missing)) {
            GTEST_SKIP() << missing << " is not installed";
        }
        inputLock = std::make_unique<DisplayInputLock>();
    }

    // The X window of a running game, once it is mapped; "" when it never shows.
    static std::string windowOf(ChildProcess& process) {
        for (int attempt = 0; attempt < 300 && !process.hasEnded(); ++attempt) {
            const ProcessResult search = runProcess(
                {"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(process.pid())}, "",
                30s);
            const std::vector<std::string> ids = splitLines(search.output);
            if (!ids.empty() && !ids.front().empty()) {
                return ids.front();
            }
            process.waitFor(100ms);
        }
        return "";
    }

    static void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"/usr/bin/xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const ProcessResult result = runProcess(command, "", 30s);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
    }

    // The screenshot key's pictures in a game folder, in the order they were taken.
    static std::vector<std::string> screenshotsIn(const std::string& gameFolder) {
        std::vector<std::pair<fs::file_time_type, std::string>> found;
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(gameFolder + "/screenshots", missing)) {
            if (entry.path().extension() == ".png") {
                found.emplace_back(entry.last_write_time(), entry.path().string());
            }
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> paths;
        for (const auto& [time, path] : found) {
            paths.push_back(path);
        }
        return paths;
    }

    // The n-th screenshot (from 1) of a game folder, read back.
    static RgbImage readScreenshot(const std::string& gameFolder, std::size_t number) {
        RgbImage image;
        const std::vector<std::string> paths = screenshotsIn(gameFolder);
        EXPECT_GE(paths.size(), number);
        if (paths.size() >= number) {
            std::string error;
            EXPECT_TRUE(readPng(paths[number - 1], image, error)) << error;
        }
        return image;
    }

    // The first screenshot of a game in a window opened at 320 x 200 that plays `script` (which starts
    // the run and presses F12 once), to hold a window made that size later against.
    static RgbImage pictureOfAFreshWindow(const std::string& script) {
        GameSandbox game(320, 200, "max_fps = 8\n");
        game.linkAllAssets();
        const ProcessResult fresh = game.run(
            {"--input_script", game.tree.write("look.txt", clickLine(screenClicks(320, 200).start) + script),
             "--fixed_dt", "0.25"});
        EXPECT_EQ(fresh.exitStatus, 0) << fresh.output << fresh.errors;
        return readScreenshot(game.gameFolder, 1);
    }

    // A game in `small`, a window opened at 160 x 100, playing `script` after its start click; once the
    // script's first F12 picture is there, the window is made 320 x 200. Null when it never showed.
    std::unique_ptr<ChildProcess> startThenEnlarge(const GameSandbox& small, const std::string& script) {
        auto process =
            small.start({"--input_script",
                         small.tree.write("stand.txt", clickLine(screenClicks(160, 100).start) + script),
                         "--fixed_dt", "0.25"});
        const std::string window = windowOf(*process);
        if (window.empty()) {
            ADD_FAILURE() << "no window: " << process->outputSoFar();
            return nullptr;
        }
        waitForScreenshots(*process, small.gameFolder, 1);
        xdotool({"windowsize", "--sync", window, "320", "200"});
        return process;
    }

    // Only the flickering flames may tell a resized window's picture from a fresh one's.
    static void expectSamePictureButTheFlames(const RgbImage& resized, const RgbImage& fresh) {
        ASSERT_EQ(resized.width, fresh.width);
        ASSERT_EQ(resized.height, fresh.height);
        const ImageDifference difference = compareImages(resized, fresh, wholeImage(fresh), 40);
        EXPECT_LT(difference.meanAbsolute, 6.0);
        EXPECT_LT(difference.fractionDiffering, 0.08);
    }

    // Waits until the game folder holds `count` screenshots, or the process ended.
    static void waitForScreenshots(ChildProcess& process, const std::string& gameFolder, std::size_t count) {
        for (int wait = 0; wait < 300 && screenshotsIn(gameFolder).size() < count && !process.hasEnded();
             ++wait) {
            process.waitFor(100ms);
        }
    }

    // The window's picture as the X server shows it, through xwd; empty when it cannot be taken.
    static RgbImage grab(const std::string& window, const std::string& path) {
        RgbImage image;
        const ProcessResult grabbed =
            runProcess({"/usr/bin/xwd", "-silent", "-id", window, "-out", path}, "", 30s);
        std::string error;
        if (grabbed.exitStatus != 0 || !readXwd(path, image, error)) {
            return RgbImage{};
        }
        return image;
    }

    // Grabs the window every quarter second until `shows` holds for the picture or the game ended;
    // false after about a minute of trying.
    template <class Test>
    static bool waitForPicture(ChildProcess& process, const std::string& window, const std::string& path,
                               Test shows) {
        for (int attempt = 0; attempt < 240 && !process.hasEnded(); ++attempt) {
            const RgbImage image = grab(window, path);
            if (image.width > 0 && shows(image)) {
                return true;
            }
            process.waitFor(250ms);
        }
        return false;
    }

    std::unique_ptr<DisplayInputLock> inputLock;
};

// Pixels of light (text, flames) in a region, against the screens' and the cave's dark.
int brightPixels(const RgbImage& image, int fromX, int toX) {
    int bright = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = std::max(0, fromX); x < std::min(image.width, toX); ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            bright += (p[0] + p[1] + p[2]) > 150 ? 1 : 0;
        }
    }
    return bright;
}

// The tests that read the window's picture back as the X server shows it.
class LiveWindowGrabs : public LiveWindow {
protected:
    void SetUp() override {
        LiveWindow::SetUp();
        std::string missing;
        if (!commandsInstalled({"xwd"}, missing)) {
            GTEST_SKIP() << missing << " is not installed";
        }
    }

    // A still title in a 240 x 150 window, woken `pointerMoves` times by the pointer moving over it,
    // then made 480 x 300: the picture is drawn again at the new size.
    void expectTheStillTitleDrawnAgainAtANewSize(int pointerMoves) {
        GameSandbox game(240, 150, "attract_idle_seconds = 0\n");
        game.linkAllAssets();
        auto process = game.start({"--mute"});
        const std::string window = windowOf(*process);
        ASSERT_FALSE(window.empty()) << process->outputSoFar();
        const std::string picture = game.tree.path("title.xwd");
        ASSERT_TRUE(
            waitForPicture(*process, window, picture,
                           [](const RgbImage& image) { return brightPixels(image, 0, image.width) > 20; }))
            << "the title never showed\n"
            << process->outputSoFar();
        for (int step = 0; step < pointerMoves; ++step) {
            xdotool({"mousemove", "--window", window, std::to_string(5 + step), "5"});
            process->waitFor(200ms);
        }
        xdotool({"windowsize", "--sync", window, "480", "300"});
        EXPECT_TRUE(waitForPicture(*process, window, picture, [](const RgbImage& image) {
            return image.width == 480 && brightPixels(image, 250, image.width) > 20;
        })) << "the title was not drawn again at 480 x 300";
        const ProcessResult result = finishByKey(*process, "Escape", 60s);
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    }
};

// The "player at (x, y, z)" height of a summary line, or a huge negative value.
double playerHeight(const std::string& output) {
    double x = 0.0, y = -1e9, z = 0.0;
    for (const std::string& line : splitLines(output)) {
        const auto at = line.find("player at (");
        if (at != std::string::npos) {
            std::sscanf(line.c_str() + at, "player at (%lf, %lf, %lf)", &x, &y, &z);
        }
    }
    return y;
}

TEST_F(LiveWindow, ClickingTheMiddleOfQuitAt1280x720Quits) {
    GameSandbox game(1280, 720);
    game.linkAllAssets();
    auto process = game.start({});
    const std::string window = windowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    const WindowPoint quit = screenClicks(1280, 720).quit;
    // The first clicks may come before the game listens; it has to end by the click alone. Its window
    // may close between two clicks while the game is still ending (a sanitizer build checks for
    // leaks then), so a click that finds no window is no failure: the game's status says it all.
    for (int attempt = 0; attempt < 30 && !process->hasEnded(); ++attempt) {
        runProcess({"/usr/bin/xdotool", "mousemove", "--window", window,
                    std::to_string(static_cast<int>(quit.x)), std::to_string(static_cast<int>(quit.y)),
                    "click", "1"},
                   "", 30s);
        process->waitFor(1s);
    }
    const ProcessResult result = process->finish(5s);
    ASSERT_TRUE(result.exited) << "still running: the click did not quit\n" << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

// The window system ignores a pointer placed on a window without input focus: a script's clicks
// and turns once did nothing there, and the shipped demo walked into a wall when another window
// opened in front of it. A script plays the same with its window in front and behind.
TEST_F(LiveWindow, AScriptClicksAndTurnsTheSameWithoutInputFocus) {
    GameSandbox game(160, 100, "max_fps = 8\n");
    game.linkAllAssets();
    // Eight frames a second at 0.125 s each: the click comes at least four seconds after the game
    // is up, long after another window took the focus.
    const std::string script =
        game.tree.write("turn.txt", "wait 4\n" + clickLine(screenClicks(160, 100).start) +
                                        "wait 1\nmouse 300 0\nwait 0.25\npress W\nwait 1.5\nrelease W\n");
    auto play = [&](bool inFront) {
        auto process = game.start({"--input_script", script, "--fixed_dt", "0.125", "--mute"});
        const std::string window = windowOf(*process);
        EXPECT_FALSE(window.empty()) << process->outputSoFar();
        GLFWwindow* thief = nullptr;
        if (!inFront) {
            // A window of our own opened over the game's takes the focus.
            thief = glfwCreateWindow(64, 64, "focus", nullptr, nullptr);
            EXPECT_NE(thief, nullptr);
            if (thief != nullptr) {
                glfwFocusWindow(thief);
                glfwPollEvents();
            }
            const ProcessResult focus = runProcess({"/usr/bin/xdotool", "getwindowfocus"}, "", 30s);
            EXPECT_NE(splitLines(focus.output).front(), window) << "the game kept the focus";
        }
        const ProcessResult result = process->finish(120s);
        if (thief != nullptr) {
            glfwDestroyWindow(thief);
            glfwPollEvents();
        }
        return result;
    };
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    const ProcessResult front = play(true);
    const ProcessResult behind = play(false);
    glfwTerminate();
    ASSERT_EQ(front.exitStatus, 0) << front.output << front.errors;
    ASSERT_EQ(behind.exitStatus, 0) << behind.output << behind.errors;
    const std::string summary = splitLines(front.output).back();
    EXPECT_NE(summary.find("states Title > Playing"), std::string::npos) << summary;
    EXPECT_EQ(splitLines(behind.output).back(), summary);
}

// At four frames a second every event of a 30 ms tap arrives between two frames.
TEST_F(LiveWindow, AThirtyMillisecondTapOfSpaceJumpsOnASlowFrame) {
    GameSandbox game(160, 100, "max_fps = 4\n");
    game.linkAllAssets();
    const std::string script =
        game.tree.write("stand.txt", clickLine(screenClicks(160, 100).start) + "wait 600\n");
    auto standThere = [&](bool tap) {
        auto process = game.start({"--input_script", script, "--fixed_dt", "0.25"});
        const std::string window = windowOf(*process);
        EXPECT_FALSE(window.empty()) << process->outputSoFar();
        // Started, landed and standing still on the floor.
        process->waitFor(4s);
        if (tap) {
            xdotool({"keydown", "--window", window, "space", "sleep", "0.03", "keyup", "--window", window,
                     "space"});
        }
        std::this_thread::sleep_for(100ms);
        return finishByKey(*process, "Escape", 60s);
    };
    const ProcessResult still = standThere(false);
    const ProcessResult tapped = standThere(true);
    ASSERT_EQ(still.exitStatus, 0) << still.output << still.errors;
    ASSERT_EQ(tapped.exitStatus, 0) << tapped.output << tapped.errors;
    EXPECT_GT(playerHeight(tapped.output), playerHeight(still.output) + 0.2) << "no jump:\n"
                                                                             << still.output << tapped.output;
}

TEST_F(LiveWindow, AResizedWindowIsFilledByTheScene) {
    // The picture a window of 320 x 200 shows from the start.
    const RgbImage expected = pictureOfAFreshWindow("frames 38\ntap F12\nframes 2\n");

    // The same view in a window opened at 160 x 100 and made 320 x 200 while playing. The first
    // picture says the run has begun; the script takes the second at the same game time as above,
    // once the run's opening hint has faded in both.
    GameSandbox small(160, 100, "max_fps = 8\n");
    small.linkAllAssets();
    auto process = startThenEnlarge(small, "frames 2\ntap F12\nframes 36\ntap F12\nwait 600\n");
    ASSERT_TRUE(process);
    waitForScreenshots(*process, small.gameFolder, 2);
    process->waitFor(1s);
    const ProcessResult result = finishByKey(*process, "Escape", 60s);
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    expectSamePictureButTheFlames(readScreenshot(small.gameFolder, 2), expected);
}

// The pause screen dims the last playing picture. A window that changes size while paused gets new
// targets, which must show that picture again, not black: the same as pausing at that size.
TEST_F(LiveWindow, APausedWindowMadeLargerStillShowsTheDimmedCave) {
    const std::string pauseAfterWalk = "frames 38\ntap P\nframes 4\n";
    const RgbImage expected = pictureOfAFreshWindow(pauseAfterWalk + "tap F12\nframes 2\n");

    GameSandbox small(160, 100, "max_fps = 8\n");
    small.linkAllAssets();
    auto process = startThenEnlarge(small, pauseAfterWalk + "tap F12\nwait 600\n");
    ASSERT_TRUE(process);
    process->waitFor(1s);
    sendKeyToWindowsOf(process->pid(), "F12");
    waitForScreenshots(*process, small.gameFolder, 2);
    ASSERT_EQ(::kill(process->pid(), SIGTERM), 0);
    const ProcessResult result = process->finish(120s);
    EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.output << result.errors;
    EXPECT_NE(result.output.find("Playing > Paused"), std::string::npos) << result.output;
    expectSamePictureButTheFlames(readScreenshot(small.gameFolder, 2), expected);
}

// Windows one pixel wide or high, resized to while playing in the fast picture (whose blur is
// half the scene's size): every target stays complete and the driver reports no error.
TEST_F(LiveWindow, AWindowOfOnePixelDrawsWithoutAGlError) {
    GameSandbox game(160, 100, "max_fps = 8\n");
    game.linkAllAssets();
    game.tree.write("assets/settings/renderer_standard.ini", "[renderer]\nquality = fast\n");
    const std::string stand = clickLine(screenClicks(160, 100).start) + "frames 2\ntap F12\nwait 600\n";
    auto process = game.start({"--input_script", game.tree.write("stand.txt", stand), "--fixed_dt", "0.25"});
    const std::string window = windowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    waitForScreenshots(*process, game.gameFolder, 1);
    for (const auto& [width, height] : {std::pair{"1", "1"}, {"1", "100"}, {"160", "1"}}) {
        xdotool({"windowsize", "--sync", window, width, height});
        process->waitFor(2s);
    }
    ASSERT_EQ(::kill(process->pid(), SIGTERM), 0);
    const ProcessResult result = process->finish(120s);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.output << result.errors;
    EXPECT_EQ(result.output.find("OpenGL Error"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("not complete"), std::string::npos) << result.output;
}

// F12 writes the picture the window shows, the HUD and the bloom included: the X server's grab of
// the window matches it. One line says where the file went.
TEST_F(LiveWindow, F12SavesThePictureTheWindowShowsAsAPng) {
    std::string missing;
    if (!commandsInstalled({"xwd"}, missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    GameSandbox game(320, 200, "max_fps = 8\n");
    game.linkAllAssets();
    const std::string script = game.tree.write("shoot.txt", clickLine(screenClicks(320, 200).start) +
                                                                "frames 8\ntap F12\nwait 600\n");
    auto process = game.start({"--input_script", script, "--fixed_dt", "0.25"});
    const std::string window = windowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    waitForScreenshots(*process, game.gameFolder, 1);
    const std::string grab = game.tree.path("grab.xwd");
    const ProcessResult grabbed =
        runProcess({"/usr/bin/xwd", "-silent", "-id", window, "-out", grab}, "", 30s);
    ASSERT_EQ(grabbed.exitStatus, 0) << grabbed.errors;
    const ProcessResult result = finishByKey(*process, "Escape", 60s);
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;

    const std::vector<std::string> shots = screenshotsIn(game.gameFolder);
    ASSERT_EQ(shots.size(), 1u);
    const std::string name = fs::path(shots[0]).filename().string();
    EXPECT_EQ(name.rfind("pellix_", 0), 0u) << name;
    EXPECT_NE(result.output.find("Screenshot saved to screenshots/" + name + "\n"), std::string::npos)
        << result.output;
    const RgbImage saved = readScreenshot(game.gameFolder, 1);
    RgbImage shown;
    std::string error;
    ASSERT_TRUE(readXwd(grab, shown, error)) << error;
    ASSERT_EQ(saved.width, shown.width);
    ASSERT_EQ(saved.height, shown.height);
    // The flames flicker and the frame rate on the HUD moves between the two.
    const ImageDifference difference = compareImages(saved, shown, wholeImage(shown), 40);
    EXPECT_LT(difference.meanAbsolute, 6.0);
    EXPECT_LT(difference.fractionDiffering, 0.08);
    // A picture of the cave, not a black or cleared window.
    EXPECT_GT(measureLight(saved, wholeImage(saved)).meanLuminance, 5.0);
}

// The title does not draw itself again while nothing happens, but a new window size is something:
// the title fills the window it now has, text right of where the old window ended.
TEST_F(LiveWindowGrabs, AStillTitleIsDrawnAgainWhenTheWindowChangesSize) {
    expectTheStillTitleDrawnAgainAtANewSize(0);
}

// The pointer moving over a still title wakes it without a new picture; a size the driver took then
// must not hold for the picture drawn once the window is larger.
TEST_F(LiveWindowGrabs, AStillTitleWokenByThePointerIsDrawnAgainAtItsNewSize) {
    expectTheStillTitleDrawnAgainAtANewSize(5);
}

TEST_F(LiveWindowGrabs, TheTitlesPreviewBeginsWhileTheTitleWaitsForInput) {
    GameSandbox game(160, 100, "attract_idle_seconds = 1\n");
    game.linkAllAssets();
    auto process = game.start({"--mute"});
    const std::string window = windowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    EXPECT_TRUE(waitForPicture(*process, window, game.tree.path("preview.xwd"), [](const RgbImage& image) {
        return measureLight(image, wholeImage(image)).flamePixels >= 8;
    })) << "no cave with flames: the preview did not begin";
    const ProcessResult result = finishByKey(*process, "Escape", 60s);
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

// At a fixed step without a script the title once counted its idle time in frames, hundreds a
// second: the preview began within a second and took the player's Escape. The idle time is the
// player's own: after two seconds on a title whose preview waits ten, Escape quits.
TEST_F(LiveWindowGrabs, AtAFixedStepTheTitleWaitsThePlayersSecondsBeforeItsPreview) {
    GameSandbox game(240, 150, "attract_idle_seconds = 10\n");
    game.linkAllAssets();
    auto process = game.start({"--fixed_dt", "0.05", "--mute"});
    const std::string window = windowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    ASSERT_TRUE(
        waitForPicture(*process, window, game.tree.path("title.xwd"),
                       [](const RgbImage& image) { return brightPixels(image, 0, image.width) > 20; }))
        << "the title never showed\n"
        << process->outputSoFar();
    process->waitFor(2s);
    xdotool({"key", "--window", window, "Escape"});
    const ProcessResult result = process->finish(20s);
    ASSERT_TRUE(result.exited) << "Escape did not quit: the preview took it\n" << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

// Pixels brighter than the dark of the cave, per cell of a 4 x 4 grid.
int litCells(const RgbImage& image) {
    int cells = 0;
    for (int cy = 0; cy < 4; ++cy) {
        for (int cx = 0; cx < 4; ++cx) {
            int lit = 0;
            for (int y = cy * image.height / 4; y < (cy + 1) * image.height / 4; ++y) {
                for (int x = cx * image.width / 4; x < (cx + 1) * image.width / 4; ++x) {
                    const std::uint8_t* p = image.pixel(x, y);
                    lit += (p[0] + p[1] + p[2]) > 90 ? 1 : 0;
                }
            }
            cells += lit >= 3 ? 1 : 0;
        }
    }
    return cells;
}

TEST_F(LiveWindow, F1ShowsTheCaveInLines) {
    GameSandbox game(320, 200);
    game.linkAllAssets();
    const std::string script =
        game.tree.write("lines.txt", clickLine(screenClicks(320, 200).start) +
                                         "frames 4\ntap F12\ntap F1\nframes 3\ntap F12\nframes 2\n");
    const ProcessResult result = game.run({"--input_script", script, "--fixed_dt", "0.25"});
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const RgbImage filled = readScreenshot(game.gameFolder, 1);
    const RgbImage lines = readScreenshot(game.gameFolder, 2);
    // Lines all over the picture, not one diagonal across a black window.
    EXPECT_GE(litCells(lines), 12);
    // And lines, not the filled cave.
    EXPECT_GT(compareImages(lines, filled, wholeImage(filled), 40).fractionDiffering, 0.2);
}

} // namespace

// Another program may make the window 32767 x 32767 at any moment, also in the middle of a frame that
// draws without waiting for events: while playing, and on the title at a fixed step. Each time the
// game says so and makes the window a size the driver can draw, and goes on.
TEST_F(LiveWindow, AWindowMadeHugeWhileFramesRunIsMadeSmallerAndTheGameGoesOn) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"playing", clickLine(screenClicks(640, 360).start) + "frames 2\ntap F12\npress W\nwait 600\n", {}},
        {"title at a fixed step", "tap F12\nwait 600\n", {"--fixed_dt", "0.05"}},
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        GameSandbox game(640, 360);
        game.linkAllAssets();
        std::vector<std::string> arguments{"--input_script", game.tree.write("run.txt", run.script)};
        arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
        auto process = game.start(arguments);
        const std::string window = windowOf(*process);
        ASSERT_FALSE(window.empty()) << process->outputSoFar();
        waitForScreenshots(*process, game.gameFolder, 1);
        const auto madeSmaller = [](const std::string& output) {
            std::size_t lines = 0;
            for (const std::string& line : splitLines(output)) {
                lines +=
                    line.rfind("The window is 32767 x 32767, more than the graphics driver can draw", 0) == 0;
            }
            return lines;
        };
        for (std::size_t resize = 1; resize <= 3 && !process->hasEnded(); ++resize) {
            runProcess({"/usr/bin/xdotool", "windowsize", window, "32767", "32767"}, "", 30s);
            // Each time its own line; then the window is given its size back, so frames stay quick.
            for (int wait = 0;
                 wait < 600 && madeSmaller(process->outputSoFar()) < resize && !process->hasEnded(); ++wait) {
                process->waitFor(100ms);
            }
            runProcess({"/usr/bin/xdotool", "windowsize", window, "640", "360"}, "", 30s);
            process->waitFor(500ms);
        }
        ASSERT_FALSE(process->hasEnded()) << process->outputSoFar();
        // Still drawing: F12 takes a picture of the window.
        sendKeyToWindowsOf(process->pid(), "F12");
        waitForScreenshots(*process, game.gameFolder, 2);
        ASSERT_EQ(::kill(process->pid(), SIGTERM), 0);
        const ProcessResult result = process->finish(120s);
        EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.output << result.errors;
        EXPECT_EQ(madeSmaller(result.output), 3u) << result.output;
        EXPECT_EQ(screenshotsIn(game.gameFolder).size(), 2u) << result.output;
        EXPECT_EQ(result.output.find("OpenGL Error"), std::string::npos) << result.output;
    }
}
