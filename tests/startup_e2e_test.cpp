/*
 * Starts the real game as a child process in a file tree of its own and checks what it prints and
 * the status it ends with, for starts that work, fail or stop early. A test first writes the
 * settings files it needs, since they are read during startup, then launches the game and compares
 * its output lines. These comparisons pin the order of startup: welcome, then the window, camera,
 * renderer and audio settings, then GLFW, the window and GLEW. A settings file that loads prints
 * nothing, so a missing line is evidence too.
 */
#include "support/game_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string banner = "::: WELCOME TO TOBOLT PELLIX - Orrindel :::";

// The path is expected as the game was given it, relative, not as a resolved location.
std::string failedToLoad(const std::string& path) {
    return "ERROR: Failed to load '" + path + "'. Using default values instead.";
}

// The first lines of a run, for runs that go on into the game's own output. The line of a default
// window shrunk to fit a smaller screen depends on the screen, so it is left out.
std::vector<std::string> firstLines(const std::string& output, std::size_t count) {
    std::vector<std::string> lines;
    for (const std::string& line : splitLines(output)) {
        // Finding the text at position 0 makes this a prefix test. Such lines are dropped before
        // the cut below, so they never use up one of the counted places.
        if (line.rfind("Window 2600 x 1600 does not fit the screen", 0) != 0) {
            lines.push_back(line);
        }
    }
    // Output shorter than count is returned as it is, so a comparison shows which lines are
    // missing.
    if (lines.size() > count) {
        lines.resize(count);
    }
    return lines;
}

class GameRun : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so without a display no game is
    // started.
    void SetUp() override { ASSERT_TRUE(hasXDisplay()); }

    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments = {}) {
        return game.start(arguments);
    }

    // Runs the game and releases Escape on its window until it ends.
    ProcessResult runAndEscape(const std::vector<std::string>& arguments = {}) {
        auto process = start(arguments);
        return finishByKey(*process, "Escape");
    }

    // Runs a game that is expected to end by itself.
    ProcessResult run(const std::vector<std::string>& arguments = {}) {
        auto process = start(arguments);
        return process->finish(std::chrono::seconds(120));
    }

    GameTree game;
    // Bound to the tree inside game, so it must stay declared after it: members are initialised in
    // order of declaration.
    TempTree& tree = game.files();
};

TEST_F(GameRun, WithoutSettingsItStartsOnDefaultsAndEndsWhenEscapeIsReleased) {
    const ProcessResult result = runAndEscape();
    ASSERT_FALSE(result.timedOut) << result.output;
    ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::vector<std::string> expected = {
        banner,
        failedToLoad("assets/settings/window_pellix.ini"),
        failedToLoad("assets/settings/camera_front.ini"),
        failedToLoad("assets/settings/renderer_standard.ini"),
        failedToLoad("assets/settings/audio_standard.ini"),
        "GLFW was initialized.",
        "GLEW was initialized.",
    };
    EXPECT_EQ(firstLines(result.output, expected.size()), expected);
}

TEST_F(GameRun, SettingsShapeTheWindow) {
    // The height is written in hexadecimal on purpose: 0xC8 is 200, which the geometry check below
    // expects as 320x200.
    tree.write("assets/settings/window_pellix.ini",
               "[window]\nwidth = 320\nheight = 0xC8\nrefresh_rate = 30\ntitle = Pellix Window Check\n");
    auto process = start();

    // Wait for the window, then ask the X server what it got.
    std::string windowId;
    // Up to 400 tries with a pause of 100 ms after each miss, so about 40 seconds plus the
    // searches themselves. A game that has already ended stops the loop early.
    for (int attempt = 0; attempt < 400 && windowId.empty() && !process->hasEnded(); ++attempt) {
        // Searching by process id keeps windows of other programs out of the result.
        const ProcessResult search =
            runProcess({"/usr/bin/xdotool", "search", "--pid", std::to_string(process->pid())}, "",
                       std::chrono::seconds(30));
        const std::vector<std::string> ids = splitLines(search.output);
        if (!ids.empty()) {
            windowId = ids.front();
        } else {
            process->waitFor(std::chrono::milliseconds(100));
        }
    }
    ASSERT_FALSE(windowId.empty()) << process->outputSoFar();
    const ProcessResult name = runProcess({"/usr/bin/xdotool", "getwindowname", windowId}, "");
    const ProcessResult geometry = runProcess({"/usr/bin/xdotool", "getwindowgeometry", windowId}, "");
    EXPECT_EQ(name.output, "Pellix Window Check\n");
    EXPECT_NE(geometry.output.find("Geometry: 320x200"), std::string::npos) << geometry.output;

    const ProcessResult result = finishByKey(*process, "Escape");
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::vector<std::string> lines = splitLines(result.output);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], failedToLoad("assets/settings/camera_front.ini")) << "the window file was read";
}

TEST_F(GameRun, UnreadableSettingsAndChosenPathsAreReportedAsWritten) {
    // A folder where the window file should be, a camera file that is not there, and a renderer
    // file found through the command line.
    tree.makeDirectory("assets/settings/window_pellix.ini");
    tree.write("custom/renderer.ini", "[renderer]\nwireframe = true\n");
    const ProcessResult result =
        runAndEscape({"--init_camera", "custom/camera.ini", "--init_renderer", "custom/renderer.ini"});
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    // There is no renderer line because the file passed with --init_renderer exists and loads.
    const std::vector<std::string> expected = {
        banner,
        failedToLoad("assets/settings/window_pellix.ini"),
        failedToLoad("custom/camera.ini"),
        failedToLoad("assets/settings/audio_standard.ini"),
        "GLFW was initialized.",
        "GLEW was initialized.",
    };
    EXPECT_EQ(firstLines(result.output, expected.size()), expected);
}

TEST_F(GameRun, AWindowThatCannotBeCreatedEndsWithTheWindowSystemsErrorThenOurs) {
    const std::pair<const char*, const char*> sizes[] = {{"0", "300"}, {"-5", "300"}, {"640", "-1"}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::string(width) + "x" + height);
        tree.write("assets/settings/window_pellix.ini",
                   std::string("[window]\nwidth = ") + width + "\nheight = " + height + "\n");
        // No window ever opens to take an Escape, so the game has to end by itself.
        const ProcessResult result = run();
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output << result.errors;
        EXPECT_EQ(result.exitStatus, 1);
        // GLFW starts, but no GLEW line follows: the window is refused first. The whole output is
        // compared, so an extra line fails as well.
        const std::vector<std::string> expected = {
            banner,
            failedToLoad("assets/settings/camera_front.ini"),
            failedToLoad("assets/settings/renderer_standard.ini"),
            failedToLoad("assets/settings/audio_standard.ini"),
            "GLFW was initialized.",
            std::string("GLFW error 65540: Invalid window size ") + width + "x" + height,
            "ERROR: Failed to create window",
        };
        EXPECT_EQ(splitLines(result.output), expected);
    }
}

TEST_F(GameRun, AFailedStartWaitsForEnterBeforeItEnds) {
    tree.write("assets/settings/window_pellix.ini", "[window]\nwidth = 0\n");
    // With its input kept open the game has something to wait on; the other failing starts leave
    // this off and end without an Enter.
    const auto started = game.start({}, {}, /*keepInputOpen=*/true);
    ChildProcess& process = *started;
    // Waiting for the message first makes the 300 ms below count from the failure, not from the
    // launch.
    ASSERT_TRUE(process.waitForOutput("ERROR: Failed to create window\n", std::chrono::seconds(120)))
        << process.outputSoFar();
    // The console must stay open until the player presses Enter.
    EXPECT_FALSE(process.waitFor(std::chrono::milliseconds(300))) << "ended without waiting for input";
    process.sendInput("\n");
    const ProcessResult result = process.finish(std::chrono::seconds(60));
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 1);
}

TEST_F(GameRun, AWindowSystemThatDoesNotStartEndsWithItsErrorThenOurs) {
    // Points the game at a display number where no X server is expected, overriding the one SetUp
    // found.
    const ProcessResult result = game.start({}, {"DISPLAY=:98765"})->finish(std::chrono::seconds(120));
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitStatus, 1);
    const std::vector<std::string> lines = splitLines(result.output);
    // The welcome, four settings messages, GLFW's error and the game's own error make seven.
    ASSERT_EQ(lines.size(), 7u) << result.output;
    EXPECT_EQ(lines[4], failedToLoad("assets/settings/audio_standard.ini"));
    // Only the start is compared, as the rest is GLFW's own wording.
    EXPECT_EQ(lines[5].rfind("GLFW error ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6], "ERROR: Failed to init GLFW");
}

TEST_F(GameRun, ASettingsFileFoundTwiceStopsBeforeTheWindowSystemStarts) {
    // The same relative path now exists under two folders; the candidates must be listed with this
    // one first, then the root's.
    const std::string nearest =
        tree.write("build/release/bin/assets/settings/window_pellix.ini", "[window]\n");
    const std::string root = tree.write("assets/settings/window_pellix.ini", "[window]\n");
    const ProcessResult result = run();
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 1);
    // The adjacent literals join into one output line, with no space between the quoted path and
    // "Found". The other settings files are not reported, since the search stops at the window
    // file.
    const std::vector<std::string> expected = {
        banner,
        "Ambiguous asset file path: 'assets/settings/window_pellix.ini'Found this path at multiple "
        "locations. "
        "Don't know which one shall be used. Candidates are:",
        "  - " + nearest,
        "  - " + root,
        "Remove all duplicates to fix this!",
    };
    EXPECT_EQ(splitLines(result.output), expected);
}

TEST_F(GameRun, HelpPrintsTheOptionsAndEndsWithoutAWindow) {
    // The camera file does not exist and is named before --help, yet it must cause no error.
    const ProcessResult result = run({"--init_camera", "x.ini", "--help"});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 0);
    const std::vector<std::string> lines = splitLines(result.output);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], banner);
    EXPECT_EQ(lines[1], "Usage: pellix [options]");
    EXPECT_EQ(result.output.find("GLFW was initialized."), std::string::npos);
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << "no settings are read for --help";
}

// The version is the one line a script or a package check reads, without the welcome.
TEST_F(GameRun, VersionPrintsOnlyTheVersionLine) {
    const ProcessResult result = run({"--version"});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exitStatus, 0);
    const std::vector<std::string> lines = splitLines(result.output);
    ASSERT_EQ(lines.size(), 1u) << result.output;
    // Only the prefix is checked, so a new version number does not break the test.
    EXPECT_EQ(lines[0].rfind("Tobolt Pellix ", 0), 0u) << lines[0];
}

} // namespace
