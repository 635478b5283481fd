// The Options screen on a live window, driven by real X input: from the title the player lowers the
// render scale, turns the mouse down, moves jump to another key and turns the shake off, plays, quits
// and starts again to find it all kept in their own files, while the shipped settings stay as they were.

#include "support/display_input_lock.h"
#include "support/game_sandbox.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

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

TEST(OptionsScreen, ChangesMadeFromTheTitleAreKeptForTheNextStart) {
    ASSERT_TRUE(hasXDisplay());
    std::string missing;
    if (!commandsInstalled({"xdotool"}, missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    const DisplayInputLock inputLock;
    const std::string shippedBefore = shippedSettings();
    const std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/tobolt-pellix/";
    fs::remove_all(config);

    GameSandbox game(640, 400, "attract_idle_seconds = 0\n");
    game.linkAllAssets();
    {
        auto process = game.start({});
        const std::string window = windowOf(*process);
        ASSERT_FALSE(window.empty()) << process->outputSoFar();
        ASSERT_TRUE(process->waitForOutput("Picture:", 120s)) << process->outputSoFar();
        std::this_thread::sleep_for(1s);
        // Title: Start, Quit, then Options.
        keys(window, {"Down", "Down", "Return"});
        // Rows: quality, render scale, sensitivity, invert Y, field of view, the keys (jump is the
        // fifth), ..., camera shake.
        keys(window,
             {"Down",   "Left", "Down", "Left", "Down", "Down", "Down", "Down", "Down",  "Down",  "Down",
              "Return", "j",    "Down", "Down", "Down", "Down", "Down", "Down", "Right", "Right", "Escape"});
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
        ASSERT_FALSE(window.empty()) << process->outputSoFar();
        ASSERT_TRUE(process->waitForOutput("Picture:", 120s)) << process->outputSoFar();
        std::this_thread::sleep_for(500ms);
        keys(window, {"Escape"});
        const ProcessResult result = process->finish(60s);
        for (const char* file : {"renderer_standard.ini", "camera_front.ini", "controls_standard.ini"}) {
            EXPECT_NE(result.output.find("Your settings from '" + config + file + "'"), std::string::npos)
                << file << "\n"
                << result.output;
        }
        EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    }
    EXPECT_EQ(shippedSettings(), shippedBefore) << "the shipped settings were written";
}

} // namespace
