// The Debian package as a player gets it: built by cpack from this build, unpacked into a folder of
// its own and run from an unrelated working folder. The unpacked game must find everything in its own
// tree, never in the sources it was built from, and write where an installed game writes.
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Builds a package with cpack, has lintian judge it, compares its fields and documents with one
// version string, then unpacks it and runs the game from the unpacked tree. The runs share one
// environment, which points the home, picture and video folders into a temporary tree and preloads
// a library that logs opened files. The order matters: the ordinary runs need the tree whole, the
// later ones delete a mesh and then a font from it, and the log is read after the last run.
// Without PELLIX_CPACK_CONFIG the test is not compiled.
const char* const appId = "org.orrindel.ToboltPellix";

// Strips newlines and spaces from the end only. Command output ends in a newline, which would
// otherwise land inside the file name built from the version.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Every file below `folder` whose name starts with `prefix` and ends with `suffix`.
std::vector<std::string> filesNamed(const std::string& folder, const std::string& prefix,
                                    const std::string& suffix) {
    std::vector<std::string> found;
    // With the error code a folder that does not exist gives an empty range instead of an
    // exception, so the caller sees an empty list and its own count check reports it. Entries of
    // subfolders are not visited.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The size test must come before compare: for a name shorter than the suffix the unsigned
        // subtraction would wrap to a huge position, and compare throws on a position past the
        // end.
        if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

#ifdef PELLIX_CPACK_CONFIG

TEST(DebianPackage, TheUnpackedGameRunsFromAnywhereOnItsOwnFiles) {
    ASSERT_TRUE(hasXDisplay());
    std::string missing;
    // Looks one level above the temporary folder: with /project/tmp it would find
    // /project/CMakeLists.txt and skip, as the checks on where files come from would mean little
    // there.
    if (fs::exists(fs::temp_directory_path().parent_path() / "CMakeLists.txt")) {
        GTEST_SKIP() << "the temporary folder lies in a project tree, where the game would search it";
    }
    ASSERT_TRUE(commandsInstalled({"cpack", "dpkg-deb", "dpkg-shlibdeps", "file", "lintian"}, missing))
        << missing << " is missing: scripts/setup.sh installs it";
    TempTree tree;

    // cpack on this very build, as scripts/package.sh does on its own.
    const std::string out = tree.makeDirectory("out");
    // The -B option makes cpack put its result into the empty out folder, so exactly one package
    // can be expected there and an older one cannot be picked up by mistake.
    ProcessResult result = runProcess(
        {"/usr/bin/env", "cpack", "-G", "DEB", "--config", PELLIX_CPACK_CONFIG, "-B", out}, out, 10min);
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::vector<std::string> packages = filesNamed(out, "tobolt-pellix_", "_amd64.deb");
    ASSERT_EQ(packages.size(), 1u) << result.output;
    const std::string package = packages.front();

    // Debian's own check of a package: no error.
    const ProcessResult lintian =
        runProcess({"/usr/bin/env", "lintian", "--tag-display-limit", "0", package}, out, 10min);
    // Goes line by line without stopping, so one run of the test lists all the errors and not just
    // the first.
    for (const std::string& line : splitLines(lintian.output)) {
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    }
    // A lintian run that ends with status 2 fails the test even if it printed no error line.
    EXPECT_NE(lintian.exitStatus, 2) << lintian.output << lintian.errors;

    auto field = [&](const char* name) {
        return trimmed(runProcess({"/usr/bin/env", "dpkg-deb", "-f", package, name}, out).output);
    };
    // Read from the package itself and used as the reference for the file name, metainfo, manual
    // page, changelog and the game's own answer, so none of them can fall behind a new version.
    const std::string version = field("Version");
    EXPECT_EQ(fs::path(package).filename().string(), "tobolt-pellix_" + version + "_amd64.deb");
    EXPECT_NE(field("Depends").find("libglfw3"), std::string::npos) << "found by dpkg-shlibdeps";
    EXPECT_NE(field("Depends").find("libassimp"), std::string::npos);
    EXPECT_EQ(field("Suggests"), "ffmpeg");

    const std::string root = tree.makeDirectory("root");
    // Extracts the files only: nothing is installed, no package scripts run and no root rights are
    // needed.
    result = runProcess({"/usr/bin/env", "dpkg-deb", "-x", package, root}, out);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    const std::string share = root + "/usr/share";
    const std::string metainfo = share + "/metainfo/" + appId + ".metainfo.xml";
    for (const std::string& file :
         {root + "/usr/games/tobolt-pellix", share + "/doc/tobolt-pellix/copyright",
          share + "/tobolt-pellix/shaders/procedural.frag",
          share + "/tobolt-pellix/settings/window_pellix.ini", share + "/tobolt-pellix/demos/escape.txt",
          share + "/tobolt-pellix/fonts/edo.ttf.copyright", share + "/applications/" + appId + ".desktop",
          metainfo, share + "/icons/hicolor/256x256/apps/" + appId + ".png",
          share + "/icons/hicolor/16x16/apps/" + appId + ".png", share + "/man/man6/tobolt-pellix.6.gz",
          share + "/doc/tobolt-pellix/changelog.gz"}) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    // The closing quote is part of the search, so version 1.2 does not match an entry for 1.20.
    EXPECT_NE(readWholeFile(metainfo).find("<release version=\"" + version + "\""), std::string::npos);
    const ProcessResult manPage =
        runProcess({"/usr/bin/env", "gzip", "-dc", share + "/man/man6/tobolt-pellix.6.gz"}, out);
    EXPECT_NE(manPage.output.find("\"Tobolt Pellix " + version + "\""), std::string::npos);
    const ProcessResult changelog =
        runProcess({"/usr/bin/env", "gzip", "-dc", share + "/doc/tobolt-pellix/changelog.gz"}, out);
    // The search is pinned to position 0: the entry for this version has to be the first in the
    // changelog, not just present somewhere.
    EXPECT_EQ(changelog.output.rfind("tobolt-pellix (" + version + ")", 0), 0u) << changelog.output;
    // No debugging symbols in the packaged executable.
    const ProcessResult sections =
        runProcess({"/usr/bin/env", "readelf", "-S", root + "/usr/games/tobolt-pellix"}, out);
    // Needed before the next check, because a failed readelf prints no sections and the missing
    // .symtab would then pass for the wrong reason.
    ASSERT_EQ(sections.exitStatus, 0) << sections.errors;
    EXPECT_EQ(sections.output.find(".symtab"), std::string::npos);

    // From a working folder that has nothing to do with the game or its sources.
    const std::string work = tree.makeDirectory("work");
    const std::string game = root + "/usr/games/tobolt-pellix";
    const std::string openLog = tree.path("opened.txt");
    // Passed to each run of the game, so the log gathers the opened files of them all, and the
    // folders named here keep the runs out of the tester's own.
    const std::vector<std::string> environment = {
        "HOME=" + tree.makeDirectory("home"),
        "XDG_CONFIG_HOME=" + tree.path("home/.config"),
        "XDG_DATA_HOME=" + tree.path("home/.local/share"),
        "XDG_PICTURES_DIR=" + tree.path("pictures"),
        "XDG_VIDEOS_DIR=" + tree.path("videos"),
        std::string("LD_PRELOAD=") + PELLIX_OPEN_LOG,
        "PELLIX_OPEN_LOG_FILE=" + openLog,
    };
    result = runProcess({game, "--version"}, work, 1min, environment);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(splitLines(result.output).back(), "Tobolt Pellix " + version);
    result = runProcess({game, "--help"}, work, 1min, environment);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.output.find("--record_video FILE"), std::string::npos) << result.output;

    // A short headless run, with the player's own window settings from the working folder.
    const int width = 240, height = 150;
    // The click positions are computed for the same width and height that small.ini sets; if the
    // two differ, the script clicks beside the start button.
    const ScreenClicks clicks = screenClicks(width, height);
    tree.write("work/small.ini",
               "[window]\nwidth = " + std::to_string(width) + "\nheight = " + std::to_string(height) + "\n");
    tree.write("work/look.txt", clickLine(clicks.start) + "frames 3\n");
    // The settings, the script and the picture are all named without a folder, so this run also
    // shows that such names are resolved against the working folder.
    result = runProcess({game, "--init_window", "small.ini", "--mute", "--run_headless", "--filename", "view",
                         "--fixed_dt", "0.25", "--input_script", "look.txt"},
                        work, 5min, environment);
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    EXPECT_TRUE(fs::is_regular_file(work + "/view.ppm")) << result.output;
    EXPECT_EQ(result.output.find("ERROR"), std::string::npos) << result.output;

    // The screenshot key and a video named without a folder go to the player's folders.
    const bool withFfmpeg = commandsInstalled({"ffmpeg"}, missing);
    std::vector<std::string> shown = {game,         "--init_window", "small.ini",      "--mute",
                                      "--fixed_dt", "0.25",          "--input_script", "shot.txt"};
    // Without ffmpeg the run still takes its screenshot; only the video and its checks are left
    // out, as the package merely suggests ffmpeg.
    if (withFfmpeg) {
        shown.insert(shown.end(), {"--record_video", "escape.mp4"});
    }
    tree.write("work/shot.txt", clickLine(clicks.start) + "frames 2\ntap F12\nframes 2\n");
    result = runProcess(shown, work, 5min, environment);
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    EXPECT_EQ(filesNamed(tree.path("pictures/Tobolt Pellix"), "pellix_", ".png").size(), 1u) << result.output;
    EXPECT_FALSE(fs::exists(work + "/screenshots"));
    if (withFfmpeg) {
        EXPECT_TRUE(fs::is_regular_file(tree.path("videos/escape.mp4"))) << result.output;
        EXPECT_FALSE(fs::exists(work + "/escape.mp4"));
    }

    // An installed file gone missing is missing where the game keeps it: a tree of the source layout
    // planted around the working folder is never opened in its place.
    const std::string planted = tree.makeDirectory("plant/a/b/c");
    // The planted folder lies three levels above the working folder, where a search going upwards
    // from there would come upon it.
    for (const char* file : {"fonts/calibril.ttf", "meshes/tobolt.dae"}) {
        tree.write(std::string("plant/assets/") + file, "planted");
    }
    fs::copy_file(work + "/small.ini", planted + "/small.ini");
    fs::copy_file(work + "/look.txt", planted + "/look.txt");
    const std::vector<std::string> plantedRun = {game,         "--init_window", "small.ini",      "--mute",
                                                 "--fixed_dt", "0.25",          "--input_script", "look.txt"};
    // The mesh goes first because the game still runs without it and only reports the installed
    // path. The font goes second because its loss ends the run with a failure, which would hide
    // the mesh case.
    fs::remove(share + "/tobolt-pellix/meshes/tobolt.dae");
    result = runProcess(plantedRun, planted, 5min, environment);
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    EXPECT_NE(result.output.find("Could not load '" + share + "/tobolt-pellix/meshes/tobolt.dae'"),
              std::string::npos)
        << result.output;
    fs::remove(share + "/tobolt-pellix/fonts/calibril.ttf");
    result = runProcess(plantedRun, planted, 5min, environment);
    EXPECT_NE(result.exitStatus, 0) << result.output;
    EXPECT_NE(result.output.find(share + "/tobolt-pellix/fonts/calibril.ttf"), std::string::npos)
        << result.output;

    // Every file the runs opened: the game's own under the unpacked tree, nothing of the sources.
    const std::vector<std::string> opened = splitLines(readWholeFile(openLog));
    // Counts the logged paths that begin with the folder.
    auto openedUnder = [&](const std::string& folder) {
        return std::count_if(opened.begin(), opened.end(),
                             [&](const std::string& path) { return path.rfind(folder, 0) == 0; });
    };
    // These counts give the checks below their meaning: an empty log would satisfy every one of
    // them.
    EXPECT_GT(openedUnder(share + "/tobolt-pellix/shaders/"), 0) << "the log sees the game's files";
    EXPECT_GT(openedUnder(share + "/tobolt-pellix/fonts/"), 0);
    EXPECT_GT(openedUnder(share + "/tobolt-pellix/meshes/"), 0);
    // Links are resolved so the prefix is the real path, and the slash at the end keeps a
    // neighbour such as /src/game-old from matching /src/game.
    const std::string sources = fs::canonical(PELLIX_SOURCE_DIR).string() + "/";
    // The prefix catches absolute paths into the sources. A relative one like ../assets/x would
    // slip past it, so the folder name is searched for anywhere in the path as well.
    for (const std::string& path : opened) {
        EXPECT_NE(path.rfind(sources, 0), 0u) << "read from the source tree: " << path;
        EXPECT_EQ(path.find("assets/"), std::string::npos) << "a path of the source layout: " << path;
        EXPECT_EQ(path.find("/plant/"), std::string::npos) << "a planted file: " << path;
    }
}

#endif

} // namespace
