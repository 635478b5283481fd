// The real game recording its frames with --record_video: the file ffmpeg makes holds every frame
// drawn at the window's size, whatever ends the game; without ffmpeg, or when ffmpeg stops taking
// frames, one line says so and the game plays on.

#include "support/game_sandbox.h"
#include "support/picture_readers.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class VideoCapture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hasXDisplay());
        std::string missing;
        if (!commandsInstalled({"ffmpeg", "ffprobe"}, missing)) {
            GTEST_SKIP() << missing << " is not installed";
        }
    }

    // The frame count of the "Recorded PATH: N frames." line, or -1.
    static long recordedFrames(const std::string& output, const std::string& path) {
        for (const std::string& line : splitLines(output)) {
            long frames = -1;
            if (line.rfind("Recorded " + path + ": ", 0) == 0 &&
                std::sscanf(line.c_str() + path.size() + 11, "%ld frames.", &frames) == 1) {
                return frames;
            }
        }
        return -1;
    }

    // A sandbox of that size with every asset, and a script that clicks Start, then goes on with `rest`.
    static std::unique_ptr<GameSandbox> sandbox(int width, int height) {
        auto game = std::make_unique<GameSandbox>(width, height);
        game->linkAllAssets();
        return game;
    }
    static std::string startScript(const GameSandbox& game, const std::string& rest) {
        return game.tree.write("start.txt", clickLine(screenClicks(game.width, game.height).start) + rest);
    }

    static bool hasLine(const std::string& output, const std::string& wanted) {
        for (const std::string& line : splitLines(output)) {
            if (line == wanted) {
                return true;
            }
        }
        return false;
    }
};

// A short run in each format: the video has the window's size (even sides for H.264) and as many
// frames as the game drew, at 1 / --fixed_dt frames per second.
TEST_F(VideoCapture, EveryDrawnFrameIsInTheVideoInEachFormat) {
    struct Case {
        const char* file;
        int width, height;
        const char* probed; // width,height as ffprobe sees them
    };
    const Case cases[] = {
        {"escape.mp4", 161, 101, "162,102"}, // odd sides are padded
        {"escape.webm", 160, 100, "160,100"},
        {"escape.gif", 160, 100, "160,100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GameSandbox game(c.width, c.height);
        game.linkAllAssets();
        const std::string script =
            game.tree.write("start.txt", clickLine(screenClicks(c.width, c.height).start) +
                                             "frames 4\nmouse 20 0\nframes 3\n");
        const std::string video = game.tree.path(c.file);
        const ProcessResult result =
            game.run({"--input_script", script, "--fixed_dt", "0.1", "--record_video", video});
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
        EXPECT_TRUE(hasLine(result.output, "Recording " + video + ": " + std::to_string(c.width) + " x " +
                                               std::to_string(c.height) + " at 10 frames per second."))
            << result.output;
        const long frames = recordedFrames(result.output, video);
        // The title frame, the click, then the script's frames.
        EXPECT_GE(frames, 8) << result.output;
        EXPECT_EQ(probeVideo(video), std::string(c.probed) + "," + std::to_string(frames));
    }
}

// Stopped by SIGTERM in the middle of a run: the game ends in order and the video is whole.
TEST_F(VideoCapture, AVideoStoppedBySigtermIsStillWhole) {
    const auto game = sandbox(160, 100);
    const std::string script = startScript(*game, "wait 100000\n");
    const std::string video = game->tree.path("stopped.mp4");
    auto process = game->start({"--input_script", script, "--fixed_dt", "0.1", "--record_video", video});
    ASSERT_TRUE(process->waitForOutput("Recording " + video, 120s)) << process->outputSoFar();
    // Some frames of play go into the video first.
    process->waitFor(2s);
    ASSERT_EQ(::kill(process->pid(), SIGTERM), 0);
    const ProcessResult result = process->finish(120s);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.exitStatus, 128 + SIGTERM) << result.output << result.errors;
    const long frames = recordedFrames(result.output, video);
    EXPECT_GE(frames, 1) << result.output;
    EXPECT_EQ(probeVideo(video), "160,100," + std::to_string(frames));
}

// No ffmpeg to be found, or an ffmpeg that cannot write its file and stops reading: one line each,
// the game plays its script to the end, status 0.
TEST_F(VideoCapture, WithoutAWorkingFfmpegTheGamePlaysOnWithoutRecording) {
    const auto game = sandbox(160, 100);
    const std::string script = startScript(*game, "frames 8\n");
    const std::string video = game->tree.path("out.mp4");
    const std::string unwritable = game->tree.path("no_such_folder/out.mp4");
    struct Case {
        std::string file;
        std::vector<std::string> environment;
        std::string line;
    };
    const Case cases[] = {
        {video,
         {"PATH=" + game->tree.path("empty")},
         "Cannot record " + video +
             ": ffmpeg could not be started (No such file or directory). The game goes on without "
             "recording."},
        {unwritable,
         {},
         "Recording " + unwritable +
             " stopped: ffmpeg took no more frames (Broken pipe). The game goes on without recording."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ProcessResult result =
            game->run({"--input_script", script, "--fixed_dt", "0.1", "--record_video", c.file}, "",
                      std::chrono::minutes(8), c.environment);
        ASSERT_TRUE(result.exited) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
        EXPECT_TRUE(hasLine(result.output, c.line)) << result.output;
        EXPECT_NE(result.output.find("Script finished: "), std::string::npos) << result.output;
        EXPECT_EQ(recordedFrames(result.output, c.file), -1);
        EXPECT_FALSE(fs::exists(c.file));
    }
}

} // namespace
