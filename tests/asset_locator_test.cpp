/*
 * Checks how a relative asset path becomes one file on disk, by building small folder trees and
 * searching them from a pretended executable folder. In a source checkout the search climbs level
 * by level until the folder with the marker file, and it gives an answer only if exactly one level
 * holds the path. In an installed game the data folder beside bin takes the place of that climb.
 * The lookups by kind of file add a message for the caller when nothing usable turns up. Some
 * tests change the working folder, which belongs to the whole process, so they restore it before
 * they check anything.
 */
#include "framework/asset_locator.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

// A project folder with the marker and a build folder three levels down, like a real checkout.
class AssetTree : public ::testing::Test {
protected:
    // The walk from executableDir has four levels to visit: bin, release, build and project, where
    // the marker ends it. The tests place files on chosen levels of this chain.
    void SetUp() override {
        tree.write("project/CMakeLists.txt", "# marker\n");
        executableDir = tree.makeDirectory("project/build/release/bin");
    }

    // The candidates are dropped here, so an empty answer can mean either no match or several. A
    // test that must tell these apart calls searchUpward itself.
    std::string search(const std::string& from, const std::string& relativePath) {
        std::vector<std::string> candidates;
        return searchUpward(from, relativePath, candidates);
    }

    TempTree tree;
    std::string executableDir;
};

TEST_F(AssetTree, FindsAFileBesideTheMarkerFromSeveralLevelsBelow) {
    const std::string file = tree.write("project/assets/shaders/color.vert", "void main() {}\n");
    EXPECT_EQ(search(executableDir, "assets/shaders/color.vert"), file);
}

TEST_F(AssetTree, FindsAFileAtAnIntermediateLevel) {
    // The file lies in build, two levels above bin and one below the marker, so the walk has to
    // look at each level and not just at its two ends.
    const std::string file = tree.write("project/build/assets/settings/camera_front.ini", "[camera]\n");
    EXPECT_EQ(search(executableDir, "assets/settings/camera_front.ini"), file);
}

TEST_F(AssetTree, TheCandidateKeepsTheRelativePathAsWritten) {
    // "./" and ".." stay in the answer; the walk only prefixes the level's folder.
    tree.write("project/assets/textures/box.dds", "DDS ");
    // The answers are compared as text, so a search that tidied the path would fail here even
    // though it named the same file.
    EXPECT_EQ(search(executableDir, "./assets/../assets/textures/box.dds"),
              tree.path("project/./assets/../assets/textures/box.dds"));
}

TEST_F(AssetTree, NeverLooksAboveTheMarker) {
    // The file sits directly in the temporary root, one level above project. Only the marker in
    // project keeps the walk from reaching it.
    tree.write("assets/settings/window_pellix.ini", "[window]\n");
    EXPECT_EQ(search(executableDir, "assets/settings/window_pellix.ini"), "");
}

TEST_F(AssetTree, AnExecutableFolderHoldingTheMarkerIsTheOnlyLevel) {
    // With a marker in bin the walk ends on its first level, so the copies in release and project
    // stay unseen. Once bin has a copy of its own, that one is found without any ambiguity.
    tree.write("project/build/release/bin/CMakeLists.txt", "# marker\n");
    tree.write("project/build/release/assets/textures/box.dds", "DDS ");
    tree.write("project/assets/textures/box.dds", "DDS ");
    EXPECT_EQ(search(executableDir, "assets/textures/box.dds"), "");

    const std::string own = tree.write("project/build/release/bin/assets/textures/box.dds", "DDS ");
    EXPECT_EQ(search(executableDir, "assets/textures/box.dds"), own);
}

TEST_F(AssetTree, TheMarkersOwnLevelIsSearched) {
    // Searching for the marker itself shows the order within a level: the path is looked up there
    // first, and only then does the marker end the walk.
    EXPECT_EQ(search(executableDir, "CMakeLists.txt"), tree.path("project/CMakeLists.txt"));
}

TEST_F(AssetTree, AFolderIsNeitherACandidateNorTheMarker) {
    // This folder is nearer to bin than the real file. If it counted, it would either be returned
    // or make a second candidate, and both would hide the file in project.
    tree.makeDirectory("project/build/assets/textures/box.dds");
    const std::string file = tree.write("project/assets/textures/box.dds", "DDS ");
    EXPECT_EQ(search(executableDir, "assets/textures/box.dds"), file);

    // A folder named like the marker does not stop the walk either.
    tree.makeDirectory("project/build/release/CMakeLists.txt");
    // A walk that stopped at the folder in release would not get as far as project and would
    // return an empty string.
    EXPECT_EQ(search(executableDir, "assets/textures/box.dds"), file);
}

TEST_F(AssetTree, BrokenLinksAndPipesAreNotCandidates) {
    // Neither the link nor the pipe creates its parent folders, so these must exist first. The
    // link's target is not created, which is what makes the link broken.
    std::filesystem::create_directories(tree.path("project/build/assets"));
    std::filesystem::create_symlink(tree.path("nowhere.ini"), tree.path("project/build/assets/broken.ini"));
    ASSERT_EQ(mkfifo(tree.path("project/build/assets/pipe.ini").c_str(), 0644), 0);
    EXPECT_EQ(search(executableDir, "assets/broken.ini"), "");
    // A pipe would block a plain open until someone writes to it.
    EXPECT_EQ(search(executableDir, "assets/pipe.ini"), "");
}

TEST_F(AssetTree, NothingFoundIsAnEmptyAnswer) {
    EXPECT_EQ(search(executableDir, "assets/shaders/missing.frag"), "");
    // An empty relative path joined to a level would name the level's own folder, and a folder is
    // no candidate.
    EXPECT_EQ(search(executableDir, ""), "");
}

TEST_F(AssetTree, TrailingSeparatorsAndRelativeStartsWalkEachLevelOnce) {
    const std::string file = tree.write("project/assets/a.txt", "a");
    // The expected text is the same as for the plain folder, so the extra slashes must not show up
    // in the answer.
    EXPECT_EQ(search(executableDir + "///", "assets/a.txt"), file);

    // The search from "." has to yield a full path, which means that the start is made absolute
    // before the climb; the text "." has no parents to climb to. The old working folder is back in
    // place before the check, so a failure cannot disturb later tests.
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(executableDir);
    const std::string found = search(".", "assets/a.txt");
    std::filesystem::current_path(previous);
    EXPECT_EQ(found, file);
}

TEST_F(AssetTree, AnAbsolutePathNamesOneFile) {
    // The file lies outside project, where a climb would not find it. An absolute path is taken as
    // it is, and a missing one gives an empty answer instead of a search.
    const std::string file = tree.write("elsewhere/custom.ini", "[camera]\n");
    EXPECT_EQ(search(executableDir, file), file);
    EXPECT_EQ(search(executableDir, tree.path("elsewhere/missing.ini")), "");
}

TEST_F(AssetTree, WithoutAMarkerTheWalkReachesTheRoot) {
    // Without a marker in the tree the climb goes on through the folders above it. A marker in the
    // shared temporary folder would end it early and fail the test for a reason outside the code.
    if (isReadableFile(std::filesystem::path(tree.root()).parent_path().string() + "/CMakeLists.txt")) {
        GTEST_SKIP() << "the temporary folder's parent holds a CMakeLists.txt";
    }
    // This tree holds no marker at all. The second search below strips the leading slash from its
    // root, so the path only fits when it is joined to the root of the file system.
    TempTree bare;
    const std::string deep = bare.makeDirectory("a/b/c/d");
    const std::string file = bare.write("top.txt", "x");
    EXPECT_EQ(search(deep, "top.txt"), file);
    // The root itself is a level too: a path relative to it is found there.
    EXPECT_EQ(search(deep, bare.root().substr(1) + "/top.txt"), file);
}

TEST_F(AssetTree, SeveralLevelsHoldingThePathFindNothingAndTheLinesListEveryCandidate) {
    const std::string nearest = tree.write("project/build/release/bin/assets/shaders/text.frag", "a");
    const std::string middle = tree.write("project/build/assets/shaders/text.frag", "b");
    const std::string root = tree.write("project/assets/shaders/text.frag", "c");

    // The output is captured to prove that the search itself prints nothing; it reports several
    // matches only through the list.
    testing::internal::CaptureStdout();
    std::vector<std::string> candidates;
    EXPECT_EQ(searchUpward(executableDir, "assets/shaders/text.frag", candidates), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the caller decides what to say";
    // The order is part of the result: nearest level first, then upwards. The release level has no
    // copy, so four levels give three candidates.
    EXPECT_EQ(candidates, (std::vector<std::string>{nearest, middle, root}));
    // The message is built from the list in that same order, one line for each candidate, so the
    // player can see which copies to remove.
    EXPECT_EQ(ambiguityText("assets/shaders/text.frag", candidates),
              "Ambiguous asset file path: 'assets/shaders/text.frag'Found this path at multiple "
              "locations. Don't know which one shall be used. Candidates are:\n"
              "  - " +
                  nearest + "\n" + "  - " + middle + "\n" + "  - " + root + "\n" +
                  "Remove all duplicates to fix this!");
}

TEST(LocateAsset, WalksUpFromTheRunningExecutable) {
    // This test program lives in <build>/tests: its own name is found right there.
    const std::string self = std::string(PELLIX_BINARY_DIR) + "/tests/asset_locator_test";
    ASSERT_TRUE(isReadableFile(self));
    std::string problem;
    // Both sides are made canonical so that a symbolic link in the build path cannot make one file
    // look like two. An empty answer from locateAsset would make canonical throw, which also fails
    // the test.
    EXPECT_EQ(std::filesystem::canonical(locateAsset("asset_locator_test", problem)),
              std::filesystem::canonical(self));
    EXPECT_EQ(locateAsset("assets/no/such/file.bin", problem), "");
    // Plain locateAsset leaves the problem text empty even for a missing file. Putting the absence
    // into words is left to the lookups by kind.
    EXPECT_EQ(problem, "");
}

using TypedLookup = std::string (*)(const std::string&, std::string&);

TEST(LocateAsset, TypedLookupsSayWhatIsMissingToTheCaller) {
    struct Case {
        TypedLookup lookup;
        std::string expected;
    };
    const Case cases[] = {
        {locateShaderFile, "Could not find shader file: assets/shaders/none.vert"},
        {locateTextureFile, "Could not find texture file: assets/shaders/none.vert"},
    };
    for (const Case& c : cases) {
        // Each pass must end its capture before the next begins, since GoogleTest allows only one
        // capture of stdout at a time.
        testing::internal::CaptureStdout();
        std::string problem;
        EXPECT_EQ(c.lookup("assets/shaders/none.vert", problem), "");
        EXPECT_EQ(problem, c.expected);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the caller decides what to say";
    }
}

// findNonFileUpward is the counterpart of the normal search: it climbs the same levels but returns
// what the search has to pass over, here a folder and a pipe. A regular file or nothing at all
// gives an empty answer, so the caller can tell "missing" from "something else is in the way".
TEST_F(AssetTree, SomethingThatIsNoFileIsFoundForTheLineThatNamesIt) {
    const std::string folder = tree.makeDirectory("project/assets/textures/box.dds");
    const std::string fifo = tree.path("project/build/assets/shaders/a.vert");
    tree.makeDirectory("project/build/assets/shaders");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    tree.write("project/assets/textures/real.dds", "DDS ");
    EXPECT_EQ(findNonFileUpward(executableDir, "assets/textures/box.dds"), folder);
    EXPECT_EQ(findNonFileUpward(executableDir, "assets/shaders/a.vert"), fifo);
    EXPECT_EQ(findNonFileUpward(executableDir, "assets/textures/real.dds"), "");
    EXPECT_EQ(findNonFileUpward(executableDir, "assets/textures/none.dds"), "");
}

TEST(LocateAsset, ADirectoryInPlaceOfARequiredFileIsNamedAsSuch) {
    // Beside this test program, which is where the walk starts.
    const std::string relative = "locator_blocked_" + std::to_string(getpid()) + "/box.dds";
    const std::string blocker = std::string(PELLIX_BINARY_DIR) + "/tests/" + relative;
    std::filesystem::create_directories(blocker);
    struct Case {
        TypedLookup lookup;
        const char* kind;
    };
    for (const Case& c : {Case{locateTextureFile, "texture"}, Case{locateShaderFile, "shader"}}) {
        std::string problem;
        // The answer is still empty, as for a missing file, and only the text differs: it names
        // the full path of the folder that is in the way.
        EXPECT_EQ(c.lookup(relative, problem), "");
        EXPECT_EQ(problem, std::string("Could not use ") + c.kind + " file: " + relative + ": " + blocker +
                               " is a directory, not a file");
    }
    // The blocker is in the build folder and not in a TempTree, so nothing else removes it. Its
    // parent is deleted, because that is the folder made for this run; box.dds is only the inner
    // one.
    std::filesystem::remove_all(std::filesystem::path(blocker).parent_path());
}

TEST(LocateAsset, TypedLookupsReturnWhatTheSearchFound) {
    std::string problem;
    const std::string self = locateAsset("asset_locator_test", problem);
    // The lookups by kind must return the search's path unchanged. Should self be empty, the
    // comparison alone could pass, but then they would fill in the problem text and the last check
    // would fail.
    EXPECT_EQ(locateShaderFile("asset_locator_test", problem), self);
    EXPECT_EQ(locateTextureFile("asset_locator_test", problem), self);
    EXPECT_EQ(problem, "");
}

// An installed game: <prefix>/bin beside <prefix>/share/tobolt-pellix, and no project folder above.
class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        // These tests need a tree with no marker above it, because a marker makes the folder count
        // as a source tree. Skipping in SetUp also keeps the test body from running with bin and
        // data still empty.
        if (isReadableFile(std::filesystem::path(tree.root()).parent_path().string() + "/CMakeLists.txt")) {
            GTEST_SKIP() << "the temporary folder's parent holds a CMakeLists.txt";
        }
        bin = tree.makeDirectory("opt/game/bin");
        data = tree.makeDirectory("opt/game/share/tobolt-pellix");
    }

    // The executable's folder is passed in, so an installed layout can be tried although the test
    // program itself runs from a build folder.
    std::string locate(const std::string& from, const std::string& relativePath) {
        std::vector<std::string> candidates;
        return locateAssetFrom(from, relativePath, candidates);
    }

    TempTree tree;
    std::string bin;
    std::string data;
};

TEST_F(InstalledTree, TheGamesFilesComeFromBesideItsExecutable) {
    const std::string shader =
        tree.write("opt/game/share/tobolt-pellix/shaders/color.vert", "void main() {}\n");
    EXPECT_EQ(installedDataDirectory(bin), data);
    // The leading "assets/" is replaced by the data folder: assets/shaders/color.vert is read from
    // share/tobolt-pellix/shaders/color.vert.
    EXPECT_EQ(locate(bin, "assets/shaders/color.vert"), shader);
    EXPECT_EQ(locate(bin, "assets/shaders/none.vert"), "");
    // A copy further up is never walked to: no ambiguity, and no stranger's file.
    tree.write("opt/assets/shaders/color.vert", "other");
    tree.write("opt/game/assets/shaders/color.vert", "other");
    EXPECT_EQ(locate(bin, "assets/shaders/color.vert"), shader);
    const std::string own = tree.write("own/cam.ini", "[camera]\n");
    EXPECT_EQ(locate(bin, own), own) << "an absolute path names one file";
}

TEST_F(InstalledTree, AMovedTreeStillFindsItsFiles) {
    tree.write("opt/game/share/tobolt-pellix/settings/camera_front.ini", "[camera]\n");
    // The whole prefix is renamed after the files are written. Finding them again shows that the
    // data folder is worked out from the executable's place and not from a fixed path.
    std::filesystem::rename(tree.path("opt/game"), tree.path("moved"));
    EXPECT_EQ(locate(tree.path("moved/bin"), "assets/settings/camera_front.ini"),
              tree.path("moved/share/tobolt-pellix/settings/camera_front.ini"));
}

TEST_F(InstalledTree, APlayersOwnRelativePathIsTakenFromTheWorkingFolder) {
    tree.write("work/my_camera.ini", "[camera]\n");
    const std::string before = std::filesystem::current_path().string();
    // A path that does not begin with "assets/" is looked up in the working folder. Both lookups
    // must happen while that is "work"; the results are checked after it has been restored.
    std::filesystem::current_path(tree.path("work"));
    const std::string found = locate(bin, "my_camera.ini");
    const std::string missing = locate(bin, "other.ini");
    std::filesystem::current_path(before);
    // The answer stays relative, so it is good only as long as the working folder does not change.
    EXPECT_EQ(found, "my_camera.ini");
    EXPECT_EQ(missing, "");
}

TEST_F(InstalledTree, TheSourceTreeWinsOverAnInstallInsideIt) {
    // The marker beside bin turns the prefix into a source tree. The data folder is then ignored
    // although it exists, so a developer sees the edited source file and not an installed copy.
    tree.write("opt/game/CMakeLists.txt", "# marker\n");
    const std::string source = tree.write("opt/game/assets/shaders/color.vert", "source");
    tree.write("opt/game/share/tobolt-pellix/shaders/color.vert", "installed");
    EXPECT_EQ(installedDataDirectory(bin), "");
    EXPECT_EQ(locate(bin, "assets/shaders/color.vert"), source);
}

TEST_F(InstalledTree, WithoutTheDataFolderTheWalkIsAsBefore) {
    std::filesystem::remove_all(tree.path("opt/game/share"));
    // Without a data folder the climb goes from bin past game to opt. There is no marker on the
    // way, so nothing stops it before the file.
    const std::string above = tree.write("opt/assets/shaders/color.vert", "x");
    EXPECT_EQ(installedDataDirectory(bin), "");
    EXPECT_EQ(locate(bin, "assets/shaders/color.vert"), above);
}

TEST(LocateAsset, ABuildInTheSourceTreeIsNoInstalledGame) {
    EXPECT_FALSE(isInstalledGame());
    // The second check asks about the build's bin folder directly, so the answer does not depend
    // on where this test program lies.
    EXPECT_EQ(installedDataDirectory(std::string(PELLIX_BINARY_DIR) + "/bin"), "");
}

} // namespace
