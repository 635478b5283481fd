// The real game refusing files it cannot use, stopped by signals, and losing a recording to a
// full disk: each ends with its own line and exit status, never a hang, a crash or a silent loss.

#include "app/input_script.h"
#include "support/game_sandbox.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

const std::string banner = "::: WELCOME TO TOBOLT PELLIX - Orrindel :::";

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string lastLine(const std::string& text) {
    const auto lines = splitLines(text);
    return lines.empty() ? std::string() : lines.back();
}

class StopAndRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hasXDisplay());
        game.linkAllAssets();
    }

    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments) const {
        std::vector<std::string> command{game.game};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return std::make_unique<ChildProcess>(command, game.gameFolder, gameEnvironment());
    }

    // Starts playing, turns the view a little on each of a few frames, then waits longer than
    // any test runs.
    std::string turningScript() const {
        std::string script = clickLine(screenClicks(game.width, game.height).start) + "frames 2\n";
        for (int frame = 0; frame < 6; ++frame) {
            script += "mouse 3 1\nframes 1\n";
        }
        return script + "wait 100000\n";
    }

    GameSandbox game{128, 80};
};

// Refused before the window opens: status 2 and one line naming the file and what is wrong.
TEST_F(StopAndRefusal, ScriptsAndRecordingsThatCannotBeUsedAreRefusedAtOnce) {
    const std::string script = game.tree.write("demo.txt", "frames 1\n");
    const std::string folder = game.tree.makeDirectory("folder.txt");
    const std::string fifo = game.tree.path("fifo.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string scriptsOnly = ", not a regular file; scripts are read from regular files only";
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{"--input_script", "/dev/zero"}, "/dev/zero: a character device" + scriptsOnly},
        {{"--input_script", fifo}, fifo + ": a FIFO" + scriptsOnly},
        {{"--input_script", folder}, folder + ": a directory" + scriptsOnly},
        {{"--input_script", script, "--record_input", script},
         script + ": the same file for --input_script and --record_input; the recording would overwrite "
                  "the script"},
        {{"--record_input", "/dev/full"},
         "/dev/full: a character device, not a regular file; recordings are written to regular files only"},
        {{"--record_video", "escape.avi"},
         "escape.avi: cannot record a video of that kind; the name must end in .mp4, .webm or .gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ProcessResult result = game.run(c.arguments, "", std::chrono::seconds(60));
        ASSERT_FALSE(result.timedOut);
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output << result.errors;
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(splitLines(result.output), (std::vector<std::string>{banner, c.line}));
    }
    EXPECT_EQ(fileText(script), "frames 1\n") << "the script is untouched";
}

struct StopSignalCase {
    int signal;
    const char* name;
};

class StopSignalTest : public StopAndRefusal, public ::testing::WithParamInterface<StopSignalCase> {};

// A signal ends the game like the close button: the frame finishes, the game is released, the
// summary is written and the recording holds every frame played; the status says which signal.
TEST_P(StopSignalTest, EndsLikeTheCloseButtonWithStatus128PlusTheSignal) {
    const std::string script = game.tree.write("turn.txt", turningScript());
    const std::string recording = game.tree.path("recording.txt");
    auto process = start({"--input_script", script, "--record_input", recording, "--fixed_dt", "0.05"});

    // The mouse lines show the game is playing; each is in the file as soon as it is recorded.
    bool playing = false;
    for (int attempt = 0; attempt < 1200 && !playing && !process->hasEnded(); ++attempt) {
        playing = fileText(recording).find("mouse 3 1\nwait") != std::string::npos;
        if (!playing) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_TRUE(playing) << process->outputSoFar();
    ASSERT_EQ(::kill(process->pid(), GetParam().signal), 0);

    const ProcessResult result = process->finish(std::chrono::seconds(120));
    ASSERT_FALSE(result.timedOut);
    ASSERT_TRUE(result.exited) << "killed by signal " << result.signal << "\n" << result.output;
    EXPECT_EQ(result.exitStatus, 128 + GetParam().signal);
    const std::string summary = lastLine(result.output);
    EXPECT_EQ(summary.rfind("Script stopped before its end: state Playing, ", 0), 0u) << summary;

    const std::string recorded = fileText(recording);
    EXPECT_EQ(recorded.back(), '\n');
    const ScriptParseResult replay = parseInputScript(recorded, recording);
    EXPECT_TRUE(replay.error.empty()) << replay.error;
}

INSTANTIATE_TEST_SUITE_P(StopAndRefusal, StopSignalTest,
                         ::testing::Values(StopSignalCase{SIGTERM, "Term"}, StopSignalCase{SIGINT, "Int"},
                                           StopSignalCase{SIGHUP, "Hup"}),
                         [](const ::testing::TestParamInfo<StopSignalCase>& info) {
                             return info.param.name;
                         });

// A disk that fills up while writing what the player asked for: one line with the reason, the game
// plays on, no temporary file is left, and the exit status tells that something was lost. A file
// size limit stands in for the full disk: the game takes its signal (SIGXFSZ) as a write error.
TEST_F(StopAndRefusal, OutputThatCannotBeWrittenEndsWithStatus3) {
    std::string script = clickLine(screenClicks(game.width, game.height).start) + "frames 2\n";
    // Long enough that its recording outgrows the limit, while the game's own log stays within it.
    for (int frame = 0; frame < 600; ++frame) {
        script += "mouse 2 0\nframes 1\n";
    }
    const std::string scriptPath = game.tree.write("long_turn.txt", script);
    const std::string recording = game.tree.path("recording.txt");
    const std::string pictures = game.gameFolder + "/view.ppm";
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
        std::string file; // what was written; it must still be whole
    };
    const Case cases[] = {
        {{"--record_input", recording},
         recording + ": the input recording stopped: File too large",
         recording},
        {{"--run_headless", "--filename", "view"},
         "Unable to write screenshot file [view.ppm]: File too large",
         pictures},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> command = {"/bin/sh",  "-c",         "ulimit -f 8 && exec \"$@\"",
                                            "sh",       game.game,    "--input_script",
                                            scriptPath, "--fixed_dt", "0.05"};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess process(command, game.gameFolder, gameEnvironment());
        const ProcessResult result = process.finish(std::chrono::minutes(5));
        ASSERT_TRUE(result.exited) << "signal " << result.signal << "\n" << result.output << result.errors;
        EXPECT_EQ(result.exitStatus, 3) << result.output;
        const std::vector<std::string> lines = splitLines(result.output);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1) << result.output;
        EXPECT_EQ(lastLine(result.output).rfind("Script finished: state Playing", 0), 0u) << result.output;
        EXPECT_FALSE(std::filesystem::exists(c.file + ".tmp"));
        if (c.file == recording) {
            const std::string recorded = fileText(recording);
            EXPECT_LE(recorded.size(), 8192u);
            EXPECT_EQ(recorded.back(), '\n');
            EXPECT_TRUE(parseInputScript(recorded, recording).error.empty());
        } else {
            EXPECT_FALSE(std::filesystem::exists(c.file)) << "a picture larger than the limit";
        }
    }
}

// --records naming what is no regular file: one line, the run plays on, and the path is left exactly
// as it was (as root, --records /dev/null once renamed the system's /dev/null).
TEST_F(StopAndRefusal, ARecordsPathThatIsNoRegularFileIsLeftAsItIs) {
    const std::string script = game.tree.write("demo.txt", "frames 2\n");
    const std::string fifo = game.tree.path("records.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string good = game.tree.write("good.txt", "150.000 2026-12-01T10:00:00Z full\n");
    const std::string link = game.tree.path("records.link");
    std::filesystem::create_symlink(good, link);
    const std::string folder = game.tree.makeDirectory("records.folder");
    game.tree.write("records.folder/inside.txt", "kept");
    const std::pair<std::string, const char*> cases[] = {
        {fifo, "it is a FIFO"}, {link, "it is a symbolic link"}, {folder, "it is a directory"}};
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        const ProcessResult result =
            game.run({"--records", path, "--input_script", script, "--mute"}, "", std::chrono::minutes(2));
        ASSERT_TRUE(result.exited) << result.output;
        EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
        EXPECT_NE(result.output.find("ERROR: Your best escapes '" + path + "' cannot be used (" + why +
                                     "); it is left as it is, and this game's escapes are not kept."),
                  std::string::npos)
            << result.output;
        EXPECT_FALSE(std::filesystem::exists(path + ".broken"));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(fileText(good), "150.000 2026-12-01T10:00:00Z full\n");
    EXPECT_EQ(fileText(folder + "/inside.txt"), "kept");
}

} // namespace
