// The real game killed (SIGKILL) again and again while it saves the player's settings: a script's
// pad opens Options and changes a row every other frame, and every change is written at once. The
// kill comes right after a file event in the settings folder (the temporary file made, written,
// closed, renamed), the how-many-th one chosen at random, so it lands inside a save at each of its
// steps. After each kill the player's file holds one whole version, never a torn one, and the next
// start reads it without an error line and without setting anything aside as broken.

#include "support/game_sandbox.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// From the title: down twice to the Options button, A opens it on its first row (quality).
const char* const openOptionsWithPad =
    "pad connect\nframes 2\npad tap DPAD_DOWN\nframes 2\npad tap DPAD_DOWN\nframes 2\npad tap A\nframes 2\n";

bool anyBrokenFile(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".broken") {
            return true;
        }
    }
    return false;
}

// Removes what a save killed before its rename left of `file`: its temporary files, named
// NAME.XXXXXX. Whether there were any.
bool removeTemporaryFiles(const std::string& file) {
    const fs::path path(file);
    const std::string prefix = path.filename().string() + ".";
    bool removed = false;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0 && name != prefix + "broken") {
            removed = fs::remove(entry.path(), error) || removed;
        }
    }
    return removed;
}

// Changes of files in a folder, counted from the moment the object is made.
class FileEvents {
public:
    explicit FileEvents(const std::string& folder) : watcher(::inotify_init1(IN_CLOEXEC)) {
        watching =
            watcher >= 0 && ::inotify_add_watch(watcher, folder.c_str(),
                                                IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO) >= 0;
    }
    ~FileEvents() {
        if (watcher >= 0) {
            ::close(watcher);
        }
    }
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    // Returns right after the `count`-th change; false when they stopped coming for a minute.
    bool waitFor(int count) {
        alignas(inotify_event) char buffer[4096];
        int seen = 0;
        while (watching && seen < count) {
            pollfd ready{watcher, POLLIN, 0};
            if (::poll(&ready, 1, 60000) <= 0) {
                return false;
            }
            const ssize_t got = ::read(watcher, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got && seen < count;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                seen += event->len > 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return seen >= count;
    }

private:
    int watcher;
    bool watching = false;
};

TEST(SavingKilled, TheRealGameKilledWhileSavingSettingsLeavesTheOldOrTheNewFile) {
    ASSERT_TRUE(hasXDisplay());
    GameSandbox game(240, 150, "attract_idle_seconds = 0\n");
    game.linkAllAssets();
    const std::string folder = game.tree.path("config/tobolt-pellix");
    const std::string file = folder + "/renderer_standard.ini";
    const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + game.tree.path("config"),
                                               "XDG_DATA_HOME=" + game.tree.path("data")};
    const auto startGame = [&](const std::string& name, const std::string& script) {
        return std::make_unique<ChildProcess>(std::vector<std::string>{game.game, "--input_script",
                                                                       game.tree.write(name, script),
                                                                       "--fixed_dt", "0.05", "--mute"},
                                              game.gameFolder, environment);
    };

    // One whole run saves once: the file as the game writes it.
    {
        auto once = startGame("once.txt", std::string(openOptionsWithPad) + "pad tap DPAD_RIGHT\nframes 2\n");
        const ProcessResult result = once->finish(std::chrono::minutes(3));
        ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    }
    const std::string savedOnce = readWholeFile(file);
    const std::size_t at = savedOnce.find("quality = ");
    ASSERT_NE(at, std::string::npos) << savedOnce;
    const std::size_t end = savedOnce.find('\n', at);
    ASSERT_NE(end, std::string::npos) << savedOnce;
    // Right steps the quality round auto, full, fast: every whole version the game can leave.
    std::set<std::string> wholeVersions;
    for (const char* quality : {"auto", "full", "fast"}) {
        wholeVersions.insert(savedOnce.substr(0, at) + "quality = " + quality + savedOnce.substr(end));
    }

    std::string saving = openOptionsWithPad;
    for (int i = 0; i < 4000; ++i) {
        saving += "pad tap DPAD_RIGHT\nframes 2\n";
    }
    const std::string savingScript = game.tree.write("saving.txt", saving);
    std::mt19937 random(23);
    // A save is four events or so: a kill after 1 to 40 of them lands at each step of one.
    std::uniform_int_distribution<int> moment(1, 40);
    std::set<std::string> seen;
    int insideSave = 0;
    constexpr int rounds = 12;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        FileEvents events(folder);
        auto process =
            std::make_unique<ChildProcess>(std::vector<std::string>{game.game, "--input_script", savingScript,
                                                                    "--fixed_dt", "0.05", "--mute"},
                                           game.gameFolder, environment);
        // The start reads what the last kill left; the saves begin once Options is open.
        EXPECT_TRUE(events.waitFor(moment(random))) << process->outputSoFar();
        ::kill(process->pid(), SIGKILL);
        const ProcessResult result = process->finish(1min);
        EXPECT_EQ(result.signal, SIGKILL) << result.output;
        EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("Your settings from '" + file + "'"), std::string::npos)
            << result.output;
        const std::string left = readWholeFile(file);
        EXPECT_EQ(wholeVersions.count(left), 1u) << "a torn file:\n" << left;
        EXPECT_FALSE(anyBrokenFile(folder));
        seen.insert(left);
        // The temporary file (NAME.XXXXXX, a name of its own for each save) is there between its
        // making and its rename: the kill came inside a save.
        if (removeTemporaryFiles(file)) {
            ++insideSave;
        }
    }
    EXPECT_GE(seen.size(), 2u) << "the kills came while the game was changing the file";
    EXPECT_GE(insideSave, 2) << "kills inside a save, before its rename";
    std::printf("%d of %d kills came inside a save\n", insideSave, rounds);

    // A last start after the last kill.
    auto last = startGame("last.txt", "frames 2\n");
    const ProcessResult result = last->finish(std::chrono::minutes(3));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
    EXPECT_FALSE(anyBrokenFile(folder));
}

// The records of best escapes are written the same way when a run is won: a scripted escape, kept in a
// records file named for it, is killed right after the first, third and fourth change of its folder
// (the temporary file made, closed, renamed). The file holds the runs before, or those and the new one
// in its place, and the next start reads it without a word.
TEST(SavingKilled, TheRealGameKilledWhileRecordingAnEscapeLeavesTheOldOrTheNewRecords) {
    ASSERT_TRUE(hasXDisplay());
    GameSandbox game(128, 80, "attract_idle_seconds = 0\n");
    game.linkAllAssets();
    const std::string folder = game.tree.makeDirectory("records");
    const std::string records = folder + "/best_escapes.txt";
    const std::string before = "150.000 2026-12-01T10:00:00Z full\n";
    const std::string script =
        game.tree.write("win.txt", escapeDemo(game.width, game.height, levelRoute(), levelWalk(0.25)));
    const std::vector<std::string> arguments{game.game, "--input_script", script,      "--fixed_dt",
                                             "0.25",    "--mute",         "--records", records};
    const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + game.tree.path("config"),
                                               "XDG_DATA_HOME=" + game.tree.path("data")};
    const auto runs = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] != ';') {
                lines.push_back(line);
            }
        }
        return lines;
    };
    for (const int moment : {1, 3, 4}) {
        SCOPED_TRACE("killed after change " + std::to_string(moment));
        std::ofstream(records, std::ios::trunc) << before;
        FileEvents events(folder);
        ChildProcess process(arguments, game.gameFolder, environment);
        EXPECT_TRUE(events.waitFor(moment)) << process.outputSoFar();
        ::kill(process.pid(), SIGKILL);
        const ProcessResult killed = process.finish(1min);
        EXPECT_EQ(killed.signal, SIGKILL) << killed.output;
        EXPECT_EQ(killed.output.find("ERROR"), std::string::npos) << killed.output;

        const std::vector<std::string> left = runs(readWholeFile(records));
        if (left.size() == 1) {
            EXPECT_EQ(left[0] + "\n", before);
        } else {
            ASSERT_EQ(left.size(), 2u) << "a torn file:\n" << readWholeFile(records);
            EXPECT_LT(std::stod(left[0]), 150.0) << left[0];
            EXPECT_EQ(left[1] + "\n", before);
        }
        removeTemporaryFiles(records);
        ChildProcess reading({game.game, "--input_script", game.tree.write("read.txt", "frames 2\n"),
                              "--mute", "--records", records},
                             game.gameFolder, environment);
        const ProcessResult result = reading.finish(std::chrono::minutes(3));
        EXPECT_EQ(result.exitStatus, 0) << result.output;
        EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;
        EXPECT_FALSE(anyBrokenFile(folder));
    }
}

} // namespace
