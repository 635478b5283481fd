// Files read and kept whole: only regular files are read, and savers at the same moment, from two
// games, each leave a whole file and keep each other's changes.
#include "app/player_settings.h"
#include "app/settings.h"
#include "framework/whole_file.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs one table of paths through readRegularFile with a limit of 1000 bytes, checking the result,
// the text handed back and, where the table gives one, the reason.
TEST(RegularFileRead, ReadsOnlyARegularFileWithinItsLimitAndNeverBlocks) {
    TempTree tree;
    const std::string small = tree.write("small.txt", "twelve bytes");
    const std::string large = tree.write("large.txt", std::string(2000, 'x'));
    const std::string folder = tree.makeDirectory("folder");
    tree.write("folder/inside.txt", "kept");
    const std::string fifo = tree.path("fifo");
    // Opening a FIFO for reading normally waits until something opens it for writing. Nothing does
    // here, so a reader that opened it in the plain way would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = tree.path("link");
    fs::create_symlink(small, link);
    struct Case {
        std::string path;
        Links links;
        FileRead expected;
        const char* why;
    };
    // A path below a regular file, such as small.txt/below, counts as Missing just like a name
    // that is not there. The same link appears twice, since only the Links argument decides
    // whether it is read or refused.
    const Case cases[] = {
        {small, Links::Follow, FileRead::Read, ""},
        {link, Links::Follow, FileRead::Read, ""},
        {link, Links::Refuse, FileRead::NotRegular, "it is a symbolic link"},
        {tree.path("missing"), Links::Follow, FileRead::Missing, ""},
        {tree.path("small.txt/below"), Links::Follow, FileRead::Missing, ""},
        {folder, Links::Follow, FileRead::NotRegular, "it is a directory"},
        {fifo, Links::Follow, FileRead::NotRegular, "it is a FIFO"},
        {"/dev/zero", Links::Follow, FileRead::NotRegular, "it is a character device"},
        {large, Links::Follow, FileRead::TooLarge, "it is larger than 1000 bytes"},
    };
    for (const Case& c : cases) {
        std::string text, why;
        EXPECT_EQ(readRegularFile(c.path, 1000, text, why, c.links), c.expected) << c.path;
        if (c.expected == FileRead::Read) {
            EXPECT_EQ(text, "twelve bytes");
        } else {
            // A read that fails must hand back no text at all: the 2000 byte file may not leave
            // its first 1000 bytes behind.
            EXPECT_EQ(text, "") << c.path;
        }
        // An empty reason in the table means that the reason is not checked, not that it has to be
        // empty.
        if (c.why[0] != '\0') {
            EXPECT_EQ(why, c.why) << c.path;
        }
    }
}

// Two writers of one file at once, round after round: every write succeeds and the file is always
// one of the two texts, whole.
TEST(WholeFileWrite, TwoWritersAtOnceEachLeaveAWholeFile) {
    TempTree tree;
    const std::string path = tree.path("folder/settings.ini");
    // The texts differ in length and in letter, so a mixture matches neither: the 201 bytes of b
    // laid over a without cutting it would leave 6000 bytes that start with b.
    const std::string a(6000, 'a');
    const std::string b = std::string(200, 'b') + "\n";
    for (int round = 0; round < 100; ++round) {
        const auto writer = [&](const std::string& text) {
            return [&path, &text] {
                for (int i = 0; i < 3; ++i) {
                    if (writeFileWhole(path, text) != 0) {
                        // _Exit ends the process at once, without static destructors or atexit
                        // handlers. Its status 1 is what the exitStatus checks below notice.
                        std::_Exit(1);
                    }
                }
            };
        };
        // Both writers are started before either is waited for; finishing the first before
        // starting the second would take the overlap out of the test.
        ChildProcess first(writer(a));
        ChildProcess second(writer(b));
        ASSERT_EQ(first.finish(std::chrono::seconds(30)).exitStatus, 0) << "round " << round;
        ASSERT_EQ(second.finish(std::chrono::seconds(30)).exitStatus, 0) << "round " << round;
        const std::string text = readWholeFile(path);
        ASSERT_TRUE(text == a || text == b) << "round " << round << ": " << text.size() << " bytes";
    }
    for (const auto& entry : fs::directory_iterator(tree.path("folder"))) {
        EXPECT_EQ(entry.path().filename(), "settings.ini") << "a temporary file stayed";
    }
}

// Two games adding lines to one file at once under the lock: every line of both is kept.
TEST(WholeFileWrite, UpdatesUnderTheLockKeepEveryChangeOfTwoWriters) {
    TempTree tree;
    const std::string path = tree.path("list.txt");
    // The letter is captured by value because the parameter is gone once adder returns, while path
    // lives as long as the test.
    const auto adder = [&](char name) {
        return [&path, name] {
            for (int i = 0; i < 25; ++i) {
                const std::string line = std::string(1, name) + std::to_string(i) + "\n";
                // The new text is built from the text the update passes in. A copy read before the
                // call could lack the other writer's latest line and would drop it. Both writers
                // together add 180 bytes, far below the limit of 1 << 20.
                const int error = updateFileWhole(
                    path, 1 << 20, [&](FileRead, const std::string& current) { return current + line; });
                if (error != 0) {
                    std::_Exit(1);
                }
            }
        };
    };
    ChildProcess first(adder('a'));
    ChildProcess second(adder('b'));
    ASSERT_EQ(first.finish(std::chrono::seconds(60)).exitStatus, 0);
    ASSERT_EQ(second.finish(std::chrono::seconds(60)).exitStatus, 0);
    std::istringstream lines(readWholeFile(path));
    // The letter and number make each line unique, so 2 writers with 25 lines each give 50
    // entries, and a lost line lowers the count.
    std::set<std::string> kept;
    for (std::string line; std::getline(lines, line);) {
        kept.insert(line);
    }
    EXPECT_EQ(kept.size(), 50u);
}

// A folder or a FIFO where the file should be is left as it is; a link is written through, and stays.
TEST(WholeFileWrite, AnUpdateReplacesOnlyARegularFileAndWritesThroughALink) {
    TempTree tree;
    const auto appendNew = [](FileRead, const std::string& current) { return current + " and new"; };
    const std::string folder = tree.makeDirectory("folder.txt");
    const std::string fifo = tree.path("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder, fifo}) {
        EXPECT_EQ(updateFileWhole(path, 100, appendNew), EPERM) << path;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_fifo(fifo));

    // The real file lies in another folder than the link. Replacing the link itself would leave
    // this target with its old text, which the two checks at the end would show.
    const std::string target = tree.write("dotfiles/settings.ini", "the player's own");
    const std::string link = tree.path("settings.ini");
    fs::create_symlink(target, link);
    ASSERT_EQ(updateFileWhole(link, 100, appendNew), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readWholeFile(target), "the player's own and new");
}

// Two games each change a different setting in Options: both changes are in the player's file.
TEST(WholeFileWrite, TwoGamesSavingSettingsKeepBothChanges) {
    TempTree tree;
    const std::string config = tree.path("config");
    std::ostringstream log;
    // Both objects open the settings before either saves, so neither has seen the other's change.
    // The third save comes from the first object again: if it wrote back only what it knew, the
    // sensitivity saved in between would be lost.
    PlayerSettings first(config), second(config);
    first.open(SettingsFile::Camera, defaultCameraSettingsPath, "", log);
    second.open(SettingsFile::Camera, defaultCameraSettingsPath, "", log);
    ASSERT_TRUE(first.save(SettingsFile::Camera, "camera", "fov", "70", log));
    ASSERT_TRUE(second.save(SettingsFile::Camera, "camera", "sensitivity", "0.2", log));
    ASSERT_TRUE(first.save(SettingsFile::Camera, "camera", "invert_y", "true", log));
    EXPECT_EQ(log.str(), "");

    // A new object reads the settings back, so the values do not come from the memory of the two
    // that saved. The fallbacks 0 and false differ from the expected values, so a missing key
    // fails the test.
    PlayerSettings reader(config);
    const INIReader camera = reader.open(SettingsFile::Camera, defaultCameraSettingsPath, "", log);
    EXPECT_EQ(camera.GetReal("camera", "fov", 0), 70.0);
    EXPECT_EQ(camera.GetReal("camera", "sensitivity", 0), 0.2);
    EXPECT_TRUE(camera.GetBoolean("camera", "invert_y", false));
}

} // namespace
