// The player's own settings: kept beside the shipped files in the config folder, read over them key
// by key, written whole, and a broken one moved aside rather than trusted or overwritten.
#include "app/player_settings.h"
#include "app/settings.h"
#include "framework/user_folders.h"
#include "support/game_sandbox.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <random>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Merges the two texts as entries, writes the result out as one text and reads that with
// INIReader, so the cases check what a lookup really finds. The reader parses within its
// constructor, so the local text may end here.
INIReader layered(const std::string& shipped, const std::string& player) {
    SettingEntries a, b;
    parseSettingEntries(shipped, a);
    parseSettingEntries(player, b);
    const std::string text = layeredSettingsText(a, b);
    return INIReader(text.c_str(), text.size());
}

TEST(PlayerSettingsLayers, ThePlayersKeysReplaceTheShippedOnesOneByOne) {
    const std::string shipped =
        "[camera]\nfov = 60\nsensitivity = 0.1\nnear = 0.1\nnear = 0.2\n[other]\nfov = 5\n";
    struct Case {
        const char* player;
        const char* section;
        const char* key;
        const char* expected;
    };
    // INIReader joins the values of a repeated key with a line break. The case of near therefore
    // gives a plain 0.3 only if both shipped lines are gone.
    const Case cases[] = {
        {"", "camera", "fov", "60"},
        {"[camera]\nfov = 75\n", "camera", "fov", "75"},
        {"[camera]\nfov = 75\n", "camera", "sensitivity", "0.1"}, // untouched keys stay shipped
        {"[CAMERA]\nFov = 75\n", "camera", "fov", "75"},          // any case, as the reader matches
        {"[camera]\nfov = 75\n", "other", "fov", "5"},            // another section's key of that name
        {"[camera]\nnear = 0.3\n", "camera", "near", "0.3"},      // replaces both shipped lines
        {"[camera]\nnew_key = 1\n", "camera", "new_key", "1"},
    };
    // The fallback "?" matches no expected value, so a key lost in the merge fails its case.
    for (const Case& c : cases) {
        EXPECT_EQ(layered(shipped, c.player).Get(c.section, c.key, "?"), c.expected) << c.player;
    }
}

TEST(PlayerSettingsLayers, ASetKeyIsWrittenOnceAndReadBack) {
    SettingEntries entries;
    parseSettingEntries("[camera]\nfov = 70\nfov = 71\n[renderer]\nquality = fast\n", entries);
    // The name matches in any case, and both fov lines must give way to one: a line left over
    // would be joined to the 80 when read back.
    setSettingEntry(entries, "Camera", "FOV", "80");
    // There is no audio section yet, so setting the key has to create it.
    setSettingEntry(entries, "audio", "master_volume", "0.5");
    const std::string text = settingEntriesText(entries);
    const INIReader reader(text.c_str(), text.size());
    EXPECT_EQ(reader.Get("camera", "fov", ""), "80");
    EXPECT_EQ(reader.Get("renderer", "quality", ""), "fast");
    EXPECT_EQ(reader.Get("audio", "master_volume", ""), "0.5");
}

TEST(UserFolders, FollowTheXdgVariablesAndFallBackOnHome) {
    // Copied into strings at once, because the setenv calls below may change or free what getenv
    // returned. The null check is needed since a string cannot be made from a null pointer.
    const std::string config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string data = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/player", 1);
    ::setenv("XDG_CONFIG_HOME", "/elsewhere/config", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(gameConfigFolder(), "/elsewhere/config/tobolt-pellix");
    // With the data variable unset, the folder is built from HOME, while the config folder above
    // follows its own variable: the two are looked up independently.
    EXPECT_EQ(gameDataFolder(), "/home/player/.local/share/tobolt-pellix");
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: ignored
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(gameConfigFolder(), "/home/player/.config/tobolt-pellix");
    EXPECT_EQ(gameDataFolder(), "/home/player/.local/share/tobolt-pellix");
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(gameConfigFolder(), "") << "no home: no player files";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
}

// The project's shipped camera file with a player's copy in a folder of the test's own.
class PlayerCameraFile : public ::testing::Test {
protected:
    std::string playerFile() const { return tree.path("config/camera_front.ini"); }
    // Opens the settings with a new PlayerSettings on each call, so the files are read from disk
    // again as at a new start. The messages from opening come first in the log, then those about
    // single values.
    CameraSettings read(std::string& log, const std::string& wholeFile = "") {
        std::ostringstream out;
        PlayerSettings own(tree.path("config"));
        // An empty wholeFile means that none was named on the command line, so the shipped file
        // and the player's are layered.
        const INIReader reader = own.open(SettingsFile::Camera, defaultCameraSettingsPath, wholeFile, out);
        std::ostringstream report;
        const CameraSettings settings =
            readCameraSettings(reader, own.sourceName(SettingsFile::Camera), report);
        log = out.str() + report.str();
        return settings;
    }
    // The config folder lies in this temporary tree, so no test reads or writes the real settings
    // of whoever runs it.
    TempTree tree;
};

TEST_F(PlayerCameraFile, ThePlayersValuesWinAndTheRestStayShipped) {
    std::string log;
    EXPECT_EQ(read(log).fov, 60.0f) << "no player file: the shipped values, silently";
    EXPECT_EQ(log, "");
    tree.write("config/camera_front.ini", "[camera]\nsensitivity = 0.05\n");
    const CameraSettings settings = read(log);
    EXPECT_EQ(settings.sensitivity, 0.05f);
    EXPECT_EQ(settings.fov, 60.0f);
    // The whole log is compared, so a second mention of the file or a complaint about a good value
    // would fail too.
    EXPECT_EQ(log, "Your settings from '" + playerFile() + "'.\n") << "a player's file is named, once";
    // A value the player's file got wrong is reported against that file.
    tree.write("config/camera_front.ini", "[camera]\nfov = 500\n");
    // 500 is not accepted as a field of view, and the result is 60 again instead of a value cut to
    // some limit.
    EXPECT_EQ(read(log).fov, 60.0f);
    EXPECT_NE(log.find(playerFile() + ": fov = 500"), std::string::npos) << log;
}

TEST_F(PlayerCameraFile, AFileNamedOnTheCommandLineWinsOverBoth) {
    tree.write("config/camera_front.ini", "[camera]\nsensitivity = 0.05\n");
    const std::string whole = tree.write("mine.ini", "[camera]\nfov = 70\n");
    std::string log;
    const CameraSettings settings = read(log, whole);
    EXPECT_EQ(settings.fov, 70.0f);
    // The named file sets no sensitivity, so the default from CameraSettings has to appear and not
    // the player's 0.05.
    EXPECT_EQ(settings.sensitivity, CameraSettings{}.sensitivity) << "the player's copy is not read over it";
}

TEST_F(PlayerCameraFile, ABrokenFileIsNamedMovedAsideAndTheShippedValuesUsed) {
    // The line ends in something that looks like a setting. A reader with a short line buffer
    // would cut the comment and take the tail, fov = 10, for a line of its own.
    const std::string longLine = "; " + std::string(300, 'x') + " fov = 10\n";
    struct Case {
        const char* name;
        std::string content;
        const char* why;
    };
    // Each file also holds a good fov = 75, so reading 60 shows that nothing of a broken file is
    // used. The NUL case gives its length, 18 characters and two NULs, because a string made from
    // a bare pointer would stop at the first NUL.
    const Case cases[] = {
        {"a line that is no setting", "[camera]\nfov = 75\nthis is not a setting\n", "line 3 is no setting"},
        {"NUL bytes", std::string("[camera]\nfov = 75\n\0\0\0", 20), "NUL bytes"},
        {"a line the reader would cut", "[camera]\nfov = 75\n" + longLine, "line 3 is too long"},
    };
    for (const Case& c : cases) {
        // Clears what the case before left, so the .broken file checked below comes from this
        // round.
        fs::remove(playerFile() + ".broken");
        tree.write("config/camera_front.ini", c.content);
        std::string log;
        EXPECT_EQ(read(log).fov, 60.0f) << c.name;
        // rfind with position 0 looks at the start alone, so this asks whether the log begins with
        // the text.
        EXPECT_EQ(log.rfind("ERROR: Your settings file '" + playerFile() + "' cannot be used (", 0), 0u)
            << log;
        EXPECT_NE(log.find(c.why), std::string::npos) << log;
        EXPECT_NE(log.find("keeping it as '" + playerFile() + ".broken'"), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_FALSE(fs::exists(playerFile())) << c.name;
        EXPECT_EQ(log.find("Your settings from"), std::string::npos);
        // The bytes must be the same, NULs included: the player's work is moved, not rewritten.
        EXPECT_EQ(readWholeFile(playerFile() + ".broken"), c.content) << c.name;
    }
    // A folder where the file should be.
    fs::remove(playerFile() + ".broken");
    // A folder of that name cannot be read as settings, but it can be moved aside in the same way
    // as a file.
    tree.makeDirectory("config/camera_front.ini");
    std::string log;
    EXPECT_EQ(read(log).fov, 60.0f);
    EXPECT_NE(log.find("it is no regular file"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_directory(playerFile() + ".broken"));
}

TEST_F(PlayerCameraFile, SavingKeepsThePlayersOtherKeysAndNeverTouchesTheShippedFile) {
    const std::string shipped = projectAssetPath("settings/camera_front.ini");
    // Taken before any save, to compare with the shipped file byte by byte at the end.
    const std::string shippedBefore = readWholeFile(shipped);
    tree.write("config/camera_front.ini", "[camera]\ninvert_y = true\n");
    std::string log;
    read(log);
    PlayerSettings own(tree.path("config"));
    std::ostringstream out;
    // Opening reads the player's own keys, invert_y among them, which the saves below have to
    // keep.
    own.open(SettingsFile::Camera, defaultCameraSettingsPath, "", out);
    ASSERT_TRUE(own.save(SettingsFile::Camera, "camera", "sensitivity", "0.04", out)) << out.str();
    // The second save must replace the first. If both lines stayed in the file, the reader would
    // join 0.04 and 0.03 into one value.
    ASSERT_TRUE(own.save(SettingsFile::Camera, "camera", "sensitivity", "0.03", out)) << out.str();
    // Reads through a new PlayerSettings, so these values come from the disk and not from what own
    // still holds.
    const CameraSettings settings = read(log);
    EXPECT_EQ(settings.sensitivity, 0.03f);
    EXPECT_TRUE(settings.invertY);
    EXPECT_EQ(readWholeFile(shipped), shippedBefore);
    // No temporary file may stay beside the settings after a save that worked.
    EXPECT_FALSE(fs::exists(playerFile() + ".tmp"));
}

TEST_F(PlayerCameraFile, ASaveThatCannotBeWrittenSaysSoInOneLine) {
    // A plain file in the folder's place stops the write even for a user who may write anywhere,
    // which taking away permissions would not.
    tree.write("config", "a file where the folder should be");
    PlayerSettings own(tree.path("config"));
    std::ostringstream out;
    own.open(SettingsFile::Camera, defaultCameraSettingsPath, "", out);
    EXPECT_FALSE(own.save(SettingsFile::Camera, "camera", "fov", "70", out));
    const std::string log = out.str();
    // The text after the colon is the reason for the failure; it is left open here because its
    // wording is not ours.
    EXPECT_EQ(log.rfind("ERROR: Could not keep fov = 70 in '" + playerFile() + "': ", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
}

// Killed at any moment, a whole-file write leaves the old file or the new one, never a mix or a
// cut-off one. The writer alternates two contents of different lengths as fast as it can.
TEST(WholeFileWrite, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
    TempTree tree;
    const std::string path = tree.path("folder/best.txt");
    // 5000 and 301 bytes: a cut-off file, or one content written over the other, equals neither
    // string.
    const std::string a(5000, 'a');
    const std::string b = std::string(300, 'b') + "\n";
    // The first write finishes before any kill, so there is an old file to fall back on from the
    // first round.
    ASSERT_EQ(writeFileWhole(path, a), 0);
    // The wait before the kill runs from 1 ms to under 21 ms and differs by round: 1000, 8919,
    // 16838, then 4757 microseconds. This spreads the kills over different moments of a write.
    for (int round = 0; round < 40; ++round) {
        ChildProcess writer([&] {
            // The loop has no end of its own; SIGKILL ends it, and since that cannot be caught,
            // the writer gets no chance to tidy up.
            for (int i = 0;; ++i) {
                writeFileWhole(path, i % 2 == 0 ? b : a);
            }
        });
        ::usleep(static_cast<useconds_t>(1000 + (round * 7919) % 20000));
        ::kill(writer.pid(), SIGKILL);
        // Waits until the writer is gone, so the file cannot change while it is read.
        writer.finish(std::chrono::seconds(10));
        const std::string text = readWholeFile(path);
        ASSERT_TRUE(text == a || text == b) << "round " << round << ": " << text.size() << " bytes";
    }
}

} // namespace

namespace {

// The shipped file and the player's copy go through the one settings reader: the same size cap and
// line checks, whichever file it is.
TEST(OneSettingsReader, TheShippedFileAndThePlayersAreCheckedAlike) {
    TempTree tree;
    const std::string shipped = tree.write("shipped/window.ini", "[window]\n# " + std::string(300, '-') +
                                                                     " width = 400\nheight = 700\n");
    PlayerSettings own(tree.path("config"));
    std::ostringstream log;
    const INIReader reader = own.open(SettingsFile::Window, shipped, "", log);
    EXPECT_EQ(log.str(),
              "ERROR: " + shipped + ": line 2 is longer than 199 bytes; the whole line is ignored.\n");
    std::ostringstream report;
    EXPECT_EQ(readWindowSettings(reader, report).width, 2600) << "the comment's tail is no setting";
    EXPECT_EQ(readWindowSettings(reader, report).height, 700);

    // Over a mebibyte: not read, shipped or the player's; the player's is moved aside.
    const std::string huge = "[window]\nwidth = 640\n" + std::string(1 << 20, '\n');
    // The line breaks alone make 1 MiB and the 21 bytes before them take the file over the limit.
    // Its width of 640 is a good value, so getting 2600 shows that nothing was read from it.
    tree.write("shipped/window.ini", huge);
    std::ostringstream tooLarge;
    EXPECT_EQ(readWindowSettings(own.open(SettingsFile::Window, shipped, "", tooLarge), report).width, 2600);
    EXPECT_EQ(tooLarge.str(), "ERROR: Failed to load '" + shipped +
                                  "': it is larger than 1 MiB. Using default values instead.\n");
    // The shipped file is small again, so the next error can only be about the player's copy.
    tree.write("shipped/window.ini", "[window]\n");
    tree.write("config/window.ini", huge);
    std::ostringstream playerLog;
    EXPECT_EQ(readWindowSettings(own.open(SettingsFile::Window, shipped, "", playerLog), report).width, 2600);
    const std::string line = playerLog.str();
    EXPECT_NE(line.find("it is larger than 1 MiB"), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_TRUE(fs::exists(tree.path("config/window.ini.broken")));
    EXPECT_FALSE(fs::exists(tree.path("config/window.ini")));
}

// A FIFO named as a settings file is not waited on.
TEST(OneSettingsReader, AFifoIsRefusedWithoutWaiting) {
    TempTree tree;
    const std::string fifo = tree.path("pipe.ini");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. A loader that failed to look at the file type first would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string raw, why;
    EXPECT_FALSE(loadSettingsFile(fifo, raw, why));
    EXPECT_EQ(why, "it is no regular file");
}

// Sends the text through checkSettingsText first and parses what that lets through. The parser's
// result is not looked at, as the random texts are free to hold lines that are no setting.
SettingEntries entriesOf(const std::string& text) {
    SettingEntries entries;
    parseSettingEntries(checkSettingsText(text).text, entries);
    return entries;
}

// Puts the entries into one string, so a single comparison covers their number, order and content.
// The quotes make empty values and stray spaces visible in a failure.
std::string entryList(const SettingEntries& entries) {
    std::string list;
    for (const SettingEntry& entry : entries) {
        list += "[" + entry.section + "] '" + entry.key + "' = '" + entry.value + "'\n";
    }
    return list;
}

// Whatever the reader takes from a player's file is written so that it reads back the same, and the
// file written is one the reader takes whole: random texts of the characters that mean something to
// it, and the cases that broke before.
TEST(SettingsRoundTrip, WhatIsReadIsWrittenSoItReadsBackEqual) {
    // In the first text the key, = and value take 6 + 192 = 198 bytes, and writing " = " instead
    // would add two and pass the limit of 199. In the second, the indented line would continue the
    // value above it: under the 49-character key that makes 49 + 3 + 162 = 214, again too long to
    // write.
    std::vector<std::string> texts = {
        "[window]\ntitle=" + std::string(192, 'x') + "\n", // 198 bytes: the spaces took it to 200
        "[controls]\n" + std::string(49, 'k') + " = a\n   " + std::string(150, 'v') + " width = 400\n",
        "\xEF\xBB\xBF[window]\nwidth = 640\n",
        "=5\n[a]\n = b\n",
        "[s]\nk = v ; comment\nk2 = ;x\n",
    };
    // The fixed seed gives the same texts on each run, so a failure can be repeated. Plain
    // remainders are used because the library's distributions may differ between platforms.
    std::mt19937 random(20270104);
    // The line break stands three times among 16 characters, which keeps the lines short and gives
    // sections, keys and continued lines a chance to meet.
    const std::string alphabet = "ab=:;#[] \t\r\n\n\nxy";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 120);
        for (int c = 0; c < length; ++c) {
            text += alphabet[random() % alphabet.size()];
        }
        // About one text in eight gets a line of 171 to 229 bytes, on both sides of the limit of
        // 199, which the short random lines would rarely reach.
        if (random() % 8 == 0) {
            text += "\n[w]\n" + std::string(random() % 20, 'k') + "=" +
                    std::string(170 + random() % 40, 'v') + "\n";
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const SettingEntries read = entriesOf(text);
        const std::string written = settingEntriesText(read);
        const CheckedSettingsText again = checkSettingsText(written);
        // Nothing in the written text may be refused, or saving would produce a file that the next
        // start complains about.
        ASSERT_TRUE(again.refused.empty()) << again.firstProblem << "\nwritten:\n" << written;
        SettingEntries back;
        // Unlike the random text, the written one has to parse with no bad line.
        ASSERT_EQ(parseSettingEntries(again.text, back), 0) << written;
        // Compares with the entries of the first reading, not with the raw text, whose spacing and
        // comments need not survive.
        ASSERT_EQ(entryList(back), entryList(read)) << "from:\n" << text << "\nwritten:\n" << written;
    }
    // The indented line under the long key is refused, not joined to its value.
    EXPECT_EQ(entryList(entriesOf(texts[1])), "[controls] '" + std::string(49, 'k') + "' = 'a'\n");
    // The byte-order mark is no part of the first line.
    EXPECT_EQ(entryList(entriesOf(texts[2])), "[window] 'width' = '640'\n");
}

} // namespace
