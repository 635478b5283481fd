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
#include <vector>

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
// the game plays its script to the end, and the status tells the video was lost (3).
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
        EXPECT_EQ(result.exitStatus, 3) << result.output << result.errors;
        EXPECT_TRUE(hasLine(result.output, c.line)) << result.output;
        EXPECT_NE(result.output.find("Script finished: "), std::string::npos) << result.output;
        EXPECT_EQ(recordedFrames(result.output, c.file), -1);
        EXPECT_FALSE(fs::exists(c.file));
    }
}

// ffmpeg stand-ins on PATH (ffprobe stays the real one): one that ends well but leaves a file that
// is no video, as ffmpeg 5.1 does when only the trailer fails on a full disk, and one stopped as by
// SIGSTOP while the game is stopped by SIGTERM. Neither is reported as recorded, the stop is never
// held up for longer than the stall limit, and the status tells the video was lost.
TEST_F(VideoCapture, AVideoThatIsNotWholeIsNeverReportedAsRecorded) {
    const auto game = sandbox(160, 100);
    const std::string video = game->tree.path("cut.webm");
    struct Case {
        const char* fakeFfmpeg;
        bool stopBySignal;
        int status;
        std::string line;
        const char* summary;
    };
    const Case cases[] = {
        {"for a; do last=\"$a\"; done; cat >/dev/null; printf cut > \"${last#file:}\"", false, 3,
         "Recording " + video + " is not whole: ffprobe cannot read it as a video (was the disk full?).",
         "Script finished: "},
        {"kill -STOP $$", true, 128 + SIGTERM,
         "Recording " + video +
             " stopped: ffmpeg took nothing for 10 s and was ended. The game goes on "
             "without recording.",
         "Script stopped before its end: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fakeFfmpeg);
        game->tree.write("fake/ffmpeg", std::string("#!/bin/sh\n") + c.fakeFfmpeg + "\n");
        fs::permissions(game->tree.path("fake/ffmpeg"), fs::perms::owner_all);
        const std::string path = "PATH=" + game->tree.path("fake") + ":" + std::getenv("PATH");
        const std::string script = startScript(*game, c.stopBySignal ? "wait 100000\n" : "frames 6\n");
        std::vector<std::string> command{game->game, "--input_script", script, "--fixed_dt",
                                         "0.1",      "--record_video", video};
        ChildProcess process(command, game->gameFolder, {path});
        if (c.stopBySignal) {
            ASSERT_TRUE(process.waitForOutput("Recording " + video, 120s)) << process.outputSoFar();
            process.waitFor(1s);
            ASSERT_EQ(::kill(process.pid(), SIGTERM), 0);
        }
        const ProcessResult result = process.finish(120s);
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output;
        EXPECT_EQ(result.exitStatus, c.status) << result.output << result.errors;
        EXPECT_TRUE(hasLine(result.output, c.line)) << result.output;
        EXPECT_EQ(recordedFrames(result.output, video), -1) << result.output;
        EXPECT_NE(result.output.find(c.summary), std::string::npos) << result.output;
    }
}

// Names that ffmpeg would read as its output pipe, an option or a protocol are files in the
// working directory like any other.
TEST_F(VideoCapture, AVideoNameIsAlwaysAFileName) {
    const auto game = sandbox(160, 100);
    const std::string script = startScript(*game, "frames 3\n");
    for (const std::string name : {"pipe:1.webm", "-x.mp4", "take:2.gif"}) {
        SCOPED_TRACE(name);
        const ProcessResult result = game->run(
            {"--input_script", script, "--fixed_dt", "0.1", "--record_video", name}, game->tree.root());
        ASSERT_TRUE(result.exited) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
        const long frames = recordedFrames(result.output, name);
        EXPECT_GE(frames, 4) << result.output;
        const std::string probed = probeVideo(game->tree.path(name));
        EXPECT_EQ(probed.substr(probed.rfind(',') + 1), std::to_string(frames)) << probed;
        // Nothing of the video in the game's own output.
        EXPECT_EQ(result.output.find('\0'), std::string::npos);
        EXPECT_LT(result.output.size(), 4000u);
    }
}

// A reader that stops reading the game's output (`| head -c 1`) or a SIGPIPE sent to it stops neither
// the game nor its video: the script plays to its end, the video is whole and the status is the run's.
TEST_F(VideoCapture, AClosedStandardOutputStopsNeitherTheGameNorItsVideo) {
    const auto game = sandbox(160, 100);
    const std::string script = startScript(*game, "frames 30\n");
    const std::string piped = game->tree.path("piped.mp4");
    const ProcessResult result = runProcess(
        {"/bin/bash", "-c", "\"$@\" | head -c 1 > /dev/null; echo \"status ${PIPESTATUS[0]}\"", "bash",
         game->game, "--input_script", script, "--fixed_dt", "0.1", "--record_video", piped},
        game->gameFolder, 8min);
    EXPECT_EQ(result.output, "status 0\n") << result.errors;
    EXPECT_EQ(probeVideo(piped).rfind("160,100,", 0), 0u) << probeVideo(piped);

    const std::string signalled = game->tree.path("signalled.mp4");
    auto process = game->start({"--input_script", script, "--fixed_dt", "0.1", "--record_video", signalled});
    ASSERT_TRUE(process->waitForOutput("Recording " + signalled, 120s)) << process->outputSoFar();
    ASSERT_EQ(::kill(process->pid(), SIGPIPE), 0);
    const ProcessResult ended = process->finish(120s);
    EXPECT_EQ(ended.exitStatus, 0) << ended.output << ended.errors;
    const long frames = recordedFrames(ended.output, signalled);
    EXPECT_GE(frames, 30) << ended.output;
    EXPECT_EQ(probeVideo(signalled), "160,100," + std::to_string(frames));
}

} // namespace
