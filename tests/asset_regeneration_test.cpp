// The committed meshes, textures, sounds and route are exactly what the asset tool makes today: running it
// into an empty folder reproduces every one of them byte for byte.
#include "audio/sound_files.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both paths are set when the test is compiled: root is the tree with the committed files, tool
// the program that makes them.
const std::string root = PELLIX_SOURCE_DIR;
const std::string tool = PELLIX_ASSETGEN;

// A file that cannot be opened reads as an empty string and raises no error, so callers must treat
// empty content as a failure themselves. Binary mode keeps each byte as it is on disk.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The paths come back relative to base and with forward slashes, so they can be compared directly
// with the expected names. Folders are not listed, so an empty folder would go unnoticed.
std::set<std::string> filesUnder(const fs::path& base) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(base))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), base).generic_string());
    return files;
}

TEST(AssetRegenerationTest, ToolReproducesEveryCommittedFileByteForByte) {
    TempTree tree;
    const std::string out = tree.makeDirectory("out");
    // The tool writes into a temporary folder, so the committed files are only read and a failing
    // run cannot damage them.
    ChildProcess run({tool, out}, tree.root());
    const ProcessResult result = run.finish(600s);
    // exited is checked before exitStatus, since the status means something only for a program
    // that ended by itself.
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    ASSERT_EQ(result.exitStatus, 0) << result.output;

    // Meshes, textures and route files are listed by hand, so a new one needs a line here. Sounds
    // come from the game's own table below and follow it without a change.
    std::set<std::string> expected = {"assets/meshes/cave_system_with_door.dae",
                                      "assets/meshes/entrance_1.dae",
                                      "assets/meshes/tobolt.dae",
                                      "assets/textures/box.dds",
                                      "assets/textures/brick.dds",
                                      "assets/textures/brick_n.dds",
                                      "assets/textures/cave_map_flipped.dds",
                                      "assets/textures/key_1.dds",
                                      "assets/textures/key_2.dds",
                                      "assets/textures/lamp.dds",
                                      "assets/textures/normal_up.dds",
                                      "assets/textures/tiles_diffuse.dds",
                                      "assets/textures/tobolt_basecolor.dds",
                                      "assets/textures/wood_texture.dds",
                                      "tests/data/route.txt",
                                      "tests/data/route_floor_points.txt"};
    for (const SoundFile& sound : soundFiles)
        expected.insert(sound.path);
    // Comparing whole sets catches both a file that the tool no longer makes and an extra one that
    // nobody listed.
    EXPECT_EQ(filesUnder(out), expected);
    for (const std::string& relative : expected) {
        const std::string made = readFile(fs::path(out) / relative);
        const std::string committed = readFile(fs::path(root) / relative);
        // If a file were missing on both sides, two empty strings would compare as equal. This
        // check stops the test before that can pass.
        ASSERT_FALSE(made.empty()) << relative;
        // Not EXPECT_EQ on the contents: a 10 MB diff would drown the report.
        EXPECT_TRUE(made == committed)
            << relative << " differs from what the tool makes (" << made.size() << " bytes made, "
            << committed.size() << " committed); run assetgen on the repository root";
    }
}

TEST(AssetRegenerationTest, OddCommandLinesGetUsageAndAFailedWriteSaysWhere) {
    TempTree tree;
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    // A regular file stands where the tool needs a folder. Creating something below it fails for
    // any user, whereas a write-protected folder would not stop root.
    const std::string blocker = tree.write("not_a_folder", "x");
    // Status 2 means that the command line was not understood, status 1 that it was understood but
    // the work failed. "3x" and "three" must be refused as a whole; reading "3x" as 3 would
    // wrongly start a map.
    const Case cases[] = {
        {{tool}, 2, "Usage: assetgen OUT_DIR"},
        {{tool, "a", "b"}, 2, "Usage"},
        {{tool, "--bogus"}, 2, "Usage"},
        {{tool, "--preview", tree.root(), "1", "2", "three", "0", "0", tree.path("p.png")}, 2, "Usage"},
        {{tool, blocker + "/inside"}, 1, "Could not create"},
        {{tool, "--map", "-3", tree.path("m.png")}, 2, "Usage"},
        {{tool, "--map", "3x", tree.path("m.png")}, 2, "Usage"},
        {{tool, "--map", "3"}, 2, "Usage"},
        {{tool, "--map", "3", blocker + "/m.png"}, 1, "Could not write"},
    };
    for (const Case& c : cases) {
        ChildProcess run(c.arguments, tree.root());
        const ProcessResult result = run.finish(120s);
        ASSERT_TRUE(result.exited) << c.arguments.back();
        EXPECT_EQ(result.exitStatus, c.status) << c.arguments.back();
        // Only a part of the message is looked for, so the usage text can grow without breaking
        // the rows.
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
    // The refused picture commands must also have left nothing behind, which shows that the
    // arguments are checked before anything is written.
    EXPECT_FALSE(fs::exists(tree.path("p.png")));
    EXPECT_FALSE(fs::exists(tree.path("m.png")));
}

} // namespace
