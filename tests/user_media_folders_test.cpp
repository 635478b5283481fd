// Where an installed game puts screenshots and videos: the desktop's own pictures and videos folders.
#include "framework/user_media_folders.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The name becomes the suffix of the test's name, and an empty expected value means the entry is
// refused.
struct UserDirsCase {
    const char* name;
    const char* text;
    const char* expected;
};

class UserDirs : public ::testing::TestWithParam<UserDirsCase> {};

// The home folder is passed in, so the result does not depend on the environment.
TEST_P(UserDirs, ReadsTheKeyAsTheDesktopWroteIt) {
    EXPECT_EQ(userDirsValue(GetParam().text, "XDG_PICTURES_DIR", "/home/ann"), GetParam().expected);
}

// An accepted value is a quoted path that is absolute or starts with $HOME, and it loses a
// trailing slash: "/data/photos/" gives /data/photos. Near misses such as XDG_PICTURES_DIRS or
// $HOMER must not match by prefix. In the last case the text ends at its zero byte, right after
// the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDirs,
    ::testing::Values(
        UserDirsCase{"UnderHome", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
                     "/home/ann/Bilder"},
        UserDirsCase{"Absolute", "XDG_PICTURES_DIR=\"/data/photos/\"\n", "/data/photos"},
        UserDirsCase{"HomeItself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ann"},
        UserDirsCase{"LastLineWins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
                     "/home/ann/B"},
        UserDirsCase{"OtherKeysIgnored", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\nXDG_PICTURES_DIRS=\"/x\"\n", ""},
        UserDirsCase{"CommentedOut", "#XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", ""},
        UserDirsCase{"RelativeRefused", "XDG_PICTURES_DIR=\"Bilder\"\n", ""},
        UserDirsCase{"OtherVariableRefused", "XDG_PICTURES_DIR=\"$HOMER/x\"\n", ""},
        UserDirsCase{"Unclosed", "XDG_PICTURES_DIR=\"$HOME/Bilder\n", ""},
        UserDirsCase{"Binary", "\x01\x02XDG_PICTURES_DIR\0=\"", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserMediaFolders, TheVariableThenTheUserDirsFileThenTheHomeFolder) {
    // Home and configuration folder both point into a temporary tree, which keeps the settings of
    // whoever runs the test out of it.
    TempTree tree;
    const std::string home = tree.makeDirectory("home");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", tree.path("config").c_str(), 1);
    ::unsetenv("XDG_PICTURES_DIR");
    ::unsetenv("XDG_VIDEOS_DIR");
    // There is no user-dirs file yet, so the default names under the home folder apply.
    EXPECT_EQ(picturesFolder(), home + "/Pictures");
    EXPECT_EQ(videosFolder(), home + "/Videos");

    // The new file takes effect on the next call, so the answers are not kept from the first one.
    tree.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"/media/v\"\n");
    EXPECT_EQ(picturesFolder(), home + "/Bilder");
    EXPECT_EQ(videosFolder(), "/media/v");

    ::setenv("XDG_PICTURES_DIR", "/elsewhere", 1);
    ::setenv("XDG_VIDEOS_DIR", "relative", 1); // not absolute: ignored, as the rules say
    // An absolute path in the variable wins over the file; the relative one for videos falls back
    // to the file's /media/v.
    EXPECT_EQ(picturesFolder(), "/elsewhere");
    EXPECT_EQ(videosFolder(), "/media/v");

    ::unsetenv("XDG_PICTURES_DIR");
    ::setenv("HOME", "", 1);
    // The file still says $HOME/Bilder, but an empty HOME leaves nothing to put in its place.
    EXPECT_EQ(picturesFolder(), "") << "no home to go by";
}

TEST(UserMediaFolders, OnlyABareNameMovesIntoTheFolder) {
    struct Case {
        const char* name;
        const char* folder;
        const char* expected;
    };
    // Any slash in the name means the user chose a place, so it is kept as typed; "./" is thus the
    // way to ask for the current folder. With no folder known, a bare name also stays as it is.
    const Case cases[] = {
        {"escape.mp4", "/home/ann/Videos", "/home/ann/Videos/escape.mp4"},
        {"./escape.mp4", "/home/ann/Videos", "./escape.mp4"},
        {"out/escape.mp4", "/home/ann/Videos", "out/escape.mp4"},
        {"/tmp/escape.mp4", "/home/ann/Videos", "/tmp/escape.mp4"},
        {"escape.mp4", "", "escape.mp4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeBareName(c.name, c.folder), c.expected) << c.name << " in " << c.folder;
    }
}

} // namespace
