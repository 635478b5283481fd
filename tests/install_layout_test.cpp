// What an install puts beside the game for the desktop: the man page, the menu entry, the AppStream
// data and the icons. They are written by hand, so they are checked against the game itself.
#include "app/settings.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string appId = "org.orrindel.ToboltPellix";
const std::string packaging = std::string(PELLIX_SOURCE_DIR) + "/packaging/";
const std::string configured = std::string(PELLIX_BINARY_DIR) + "/packaging/";

// The option names a text lists: "--name" at the start of a help line, "\-\-name" in roff.
std::set<std::string> helpOptions(const std::string& help) {
    std::set<std::string> options;
    const std::regex line(R"(^  (--[a-z_]+))");
    std::istringstream lines(help);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line)) {
            options.insert(match[1]);
        }
    }
    return options;
}

std::set<std::string> manPageOptions(const std::string& page) {
    std::set<std::string> options;
    const std::regex option(R"(\\-\\-([a-z_]+))");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), option); it != std::sregex_iterator();
         ++it) {
        options.insert("--" + (*it)[1].str());
    }
    return options;
}

TEST(InstallLayout, TheManPageListsExactlyTheOptionsOfTheHelp) {
    const std::string page = readWholeFile(configured + "tobolt-pellix.6");
    ASSERT_FALSE(page.empty()) << "configured by CMake from packaging/tobolt-pellix.6.in";
    const std::set<std::string> help = helpOptions(helpText());
    ASSERT_GT(help.size(), 10u) << helpText();
    const std::set<std::string> man = manPageOptions(page);
    for (const std::string& option : help) {
        EXPECT_TRUE(man.count(option)) << option << " is in --help but not in the man page";
    }
    for (const std::string& option : man) {
        EXPECT_TRUE(help.count(option)) << option << " is in the man page but not in --help";
    }
    EXPECT_EQ(page.find("@PROJECT_VERSION@"), std::string::npos);
}

TEST(InstallLayout, TheMenuEntryStartsTheInstalledGameWithItsIcon) {
    const std::string desktop = readWholeFile(packaging + appId + ".desktop");
    EXPECT_NE(desktop.find("\nExec=tobolt-pellix\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nIcon=" + appId + "\n"), std::string::npos);
    for (const char* size : {"16x16", "32x32", "64x64", "128x128", "256x256"}) {
        EXPECT_TRUE(fs::is_regular_file(packaging + "icons/hicolor/" + size + "/apps/" + appId + ".png"))
            << size;
    }
    const std::string metainfo = readWholeFile(configured + appId + ".metainfo.xml");
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + appId + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(metainfo.find("<binary>tobolt-pellix</binary>"), std::string::npos);
    EXPECT_EQ(metainfo.find("@PROJECT_VERSION@"), std::string::npos);
}

// The desktop's own checkers, where they are installed (scripts/setup.sh installs both). The
// processes start a path, so env finds the commands on PATH.
TEST(InstallLayout, TheDesktopsCheckersAcceptTheEntryAndTheMetadata) {
    std::string missing;
    if (!commandsInstalled({"desktop-file-validate", "appstreamcli"}, missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    ProcessResult result =
        runProcess({"/usr/bin/env", "desktop-file-validate", packaging + appId + ".desktop"}, packaging);
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    EXPECT_EQ(result.output + result.errors, "") << "no warnings either";
    result = runProcess(
        {"/usr/bin/env", "appstreamcli", "validate", "--no-net", configured + appId + ".metainfo.xml"},
        packaging);
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

} // namespace
