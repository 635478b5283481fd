// The Options screen on a live window, driven by real X input: from the title the player lowers the
// render scale, turns the mouse down, moves jump to another key and turns the shake off, plays, quits
// and starts again to find it all kept in their own files, while the shipped settings stay as they were.

#include "app/options_screen.h"
#include "support/display_input_lock.h"
#include "support/game_sandbox.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every shipped settings file's bytes, by name.
std::string shippedSettings() {
    std::string all;
    for (const auto& entry : fs::directory_iterator(projectAssetPath("settings"))) {
        all += entry.path().filename().string() + "\n" + readWholeFile(entry.path().string()) + "\n";
    }
    return all;
}

std::string windowOf(ChildProcess& process) {
    for (int attempt = 0; attempt < 300 && !process.hasEnded(); ++attempt) {
        const ProcessResult search = runProcess(
            {"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(process.pid())}, "", 30s);
        const std::vector<std::string> ids = splitLines(search.output);
        if (!ids.empty() && !ids.front().empty()) {
            return ids.front();
        }
        process.waitFor(100ms);
    }
    return "";
}

void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{"/usr/bin/xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProcessResult result = runProcess(command, "", 30s);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
}

// Keys one at a time, each given a few frames to land.
void keys(const std::string& window, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        xdotool({"key", "--window", window, name});
        std::this_thread::sleep_for(250ms);
    }
}

void keys(const std::string& window, const std::string& name, std::size_t times) {
    keys(window, std::vector<std::string>(times, name));
}

// "800x450" as the X server has the window.
std::string windowGeometry(const std::string& window) {
    const ProcessResult result = runProcess({"/usr/bin/xdotool", "getwindowgeometry", window}, "", 30s);
    const std::size_t at = result.output.find("Geometry: ");
    return at == std::string::npos ? result.output
                                   : result.output.substr(at + 10, result.output.find('\n', at) - at - 10);
}

std::string displayGeometry() {
    const ProcessResult result = runProcess({"/usr/bin/xdotool", "getdisplaygeometry"}, "", 30s);
    std::string size = result.output.substr(0, result.output.find('\n'));
    std::replace(size.begin(), size.end(), ' ', 'x');
    return size;
}

// The window size row changes the window at once and puts it back after ten seconds without Keep;
// with Keep it stays and is kept. Full screen waits for its Keep the same way; vsync and the text size
// apply at once. The next start opens full screen with all of it read from the player's file.
// A game in a 640 x 400 window with no player settings yet; the shipped ones are checked unchanged at
// the end.
class OptionsScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hasXDisplay());
        std::string missing;
        if (!commandsInstalled({"xdotool"}, missing)) {
            GTEST_SKIP() << missing << " is not installed";
        }
        inputLock = std::make_unique<DisplayInputLock>();
        shippedBefore = shippedSettings();
        fs::remove_all(config);
        game.linkAllAssets();
    }

    void TearDown() override {
        if (!shippedBefore.empty()) {
            EXPECT_EQ(shippedSettings(), shippedBefore) << "the shipped settings were written";
        }
    }

    static testing::AssertionResult titleShown(ChildProcess& process, const std::string& window) {
        if (window.empty() || !process.waitForOutput("Picture:", 120s)) {
            return testing::AssertionFailure() << process.outputSoFar();
        }
        std::this_thread::sleep_for(1s);
        return testing::AssertionSuccess();
    }

    std::unique_ptr<DisplayInputLock> inputLock;
    std::string shippedBefore;
    const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/tobolt-pellix/";
    GameSandbox game{640, 400, "attract_idle_seconds = 0\n"};
};

TEST_F(OptionsScreen, WindowChangesWaitForKeepAndTheRowsAreKeptForTheNextStart) {
    {
        auto process = game.start({});
        const std::string window = windowOf(*process);
        ASSERT_TRUE(titleShown(*process, window));
        keys(window, {"Down", "Down", "Return"}); // Options
        keys(window, "Down", WindowSizeRow);
        keys(window, {"Right"});
        const auto changed = std::chrono::steady_clock::now();
        ASSERT_TRUE(process->waitForOutput("Window: 800 x 450, kept only if confirmed", 20s))
            << process->outputSoFar();
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(windowGeometry(window), "800x450");
        // No answer: back after ten seconds of the wall clock.
        ASSERT_TRUE(process->waitForOutput("Window: 640 x 400.", 30s)) << process->outputSoFar();
        EXPECT_GE(std::chrono::steady_clock::now() - changed, 9s);
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(windowGeometry(window), "640x400");
        EXPECT_EQ(process->outputSoFar().find("Kept width"), std::string::npos) << process->outputSoFar();

        // Again, and Keep (the arrows move from Revert to Keep).
        keys(window, {"Right", "Left", "Return"});
        ASSERT_TRUE(process->waitForOutput("Kept height = 450.", 20s)) << process->outputSoFar();
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(windowGeometry(window), "800x450");

        keys(window, {"Up", "Return", "Left", "Return"}); // full screen, kept
        ASSERT_TRUE(process->waitForOutput("Kept fullscreen = true.", 20s)) << process->outputSoFar();
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(windowGeometry(window), displayGeometry());
        keys(window, "Down", VsyncRow - FullscreenRow);
        keys(window, {"Return"});
        ASSERT_TRUE(process->waitForOutput("Kept vsync = false.", 20s)) << process->outputSoFar();
        keys(window, "Down", TextSizeRow - VsyncRow);
        keys(window, {"Right"});
        ASSERT_TRUE(process->waitForOutput("Kept text_scale = 1.25.", 20s)) << process->outputSoFar();
        keys(window, {"Escape", "Escape"}); // back to the title, and quit
        const ProcessResult result = process->finish(60s);
        ASSERT_TRUE(result.exited) << result.output;
        EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    }
    const std::string settings = readWholeFile(config + "window_pellix.ini");
    for (const char* line :
         {"width = 800", "height = 450", "fullscreen = true", "vsync = false", "text_scale = 1.25"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line << "\n" << settings;
    }
    {
        auto process = game.start({});
        const std::string window = windowOf(*process);
        ASSERT_TRUE(titleShown(*process, window));
        EXPECT_EQ(windowGeometry(window), displayGeometry()) << "full screen again";
        keys(window, {"Escape"});
        const ProcessResult result = process->finish(60s);
        EXPECT_NE(result.output.find("Your settings from '" + config + "window_pellix.ini'"),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    }
}

TEST_F(OptionsScreen, ChangesMadeFromTheTitleAreKeptForTheNextStart) {
    {
        auto process = game.start({});
        const std::string window = windowOf(*process);
        ASSERT_TRUE(titleShown(*process, window));
        // Title: Start, Quit, then Options.
        keys(window, {"Down", "Down", "Return"});
        // Render scale a step down, sensitivity a step down, jump (the fifth key) to J, shake off.
        keys(window, "Down", RenderScaleRow);
        keys(window, {"Left"});
        keys(window, "Down", SensitivityRow - RenderScaleRow);
        keys(window, {"Left"});
        keys(window, "Down", FirstKeyRow + 4 - SensitivityRow);
        keys(window, {"Return", "j"});
        keys(window, "Down", ShakeRow - FirstKeyRow - 4);
        keys(window, {"Right", "Right", "Escape"});
        // Back on the title: start a run with the mouse, as a player would.
        const ScreenClicks clicks = screenClicks(640, 400);
        xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(clicks.start.x)),
                 std::to_string(static_cast<int>(clicks.start.y)), "click", "1"});
        std::this_thread::sleep_for(2s);
        keys(window, {"Escape"});
        const ProcessResult result = process->finish(60s);
        ASSERT_TRUE(result.exited) << result.output;
        EXPECT_NE(result.output.find("Picture:"), std::string::npos);
        EXPECT_EQ(result.output.find("ERROR: Could not keep"), std::string::npos) << result.output;
    }
    const std::string renderer = readWholeFile(config + "renderer_standard.ini");
    const std::string camera = readWholeFile(config + "camera_front.ini");
    const std::string controls = readWholeFile(config + "controls_standard.ini");
    // One step of 0.05 below the shipped 0.4.
    EXPECT_NE(renderer.find("render_scale = 0.35"), std::string::npos) << renderer;
    EXPECT_NE(camera.find("sensitivity = 0.080"), std::string::npos) << camera;
    EXPECT_NE(camera.find("shake = off"), std::string::npos) << camera;
    EXPECT_NE(controls.find("jump = J"), std::string::npos) << controls;

    // The next start reads them over the shipped files.
    {
        auto process = game.start({});
        const std::string window = windowOf(*process);
        ASSERT_TRUE(titleShown(*process, window));
        keys(window, {"Escape"});
        const ProcessResult result = process->finish(60s);
        for (const char* file : {"renderer_standard.ini", "camera_front.ini", "controls_standard.ini"}) {
            EXPECT_NE(result.output.find("Your settings from '" + config + file + "'"), std::string::npos)
                << file << "\n"
                << result.output;
        }
        EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    }
}

// The render scale only sizes the scene's targets: raised in Options, the next frame is drawn at it.
TEST_F(OptionsScreen, ARaisedRenderScaleAppliesAtOnce) {
    const std::string renderer =
        game.tree.write("fast.ini", "[renderer]\nquality = fast\nrender_scale = 0.25\ntarget_fps = 0\n");
    auto process = game.start({"--init_renderer", renderer});
    const std::string window = windowOf(*process);
    ASSERT_TRUE(titleShown(*process, window));
    keys(window, {"Down", "Down", "Return"});
    keys(window, "Down", RenderScaleRow);
    keys(window, {"Right", "Right", "Escape"});
    ASSERT_TRUE(process->waitForOutput("render scale 0.35", 30s)) << process->outputSoFar();
    keys(window, {"Escape"});
    const ProcessResult result = process->finish(60s);
    EXPECT_NE(result.output.find("Picture: quality fast, render scale 0.25 (160 x 100)"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Picture: quality fast, render scale 0.35 (224 x 140)"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("next start"), std::string::npos) << result.output;
}

} // namespace
