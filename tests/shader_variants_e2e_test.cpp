// A run of the real game builds all its driver code (every shader variant of every program and GL
// state it draws with) while it loads: the first time a mesh, a glyph or the map shows in play
// costs what any other frame does. The driver's compiles are logged by a preloaded library.
#include "support/game_sandbox.h"
#include "support/process.h"
#include "support/route_script.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct VariantCase {
    const char* name;
    const char* quality;
    const char* seed;    // "" for the shipped cave and its shipped escape
    const char* fixedDt; // a written escape was walked in fine steps and keeps to them
    // Instead of an escape: Start clicked on the title, then the map switched on.
    bool mapFromTheTitle = false;
};

void PrintTo(const VariantCase& c, std::ostream* out) {
    *out << c.name;
}

class ShaderVariantsTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ShaderVariantsTest, NothingIsCompiledOnceTheRunHasBegun) {
#ifndef PELLIX_DRIVER_CODE_LOG_LIBRARY
    GTEST_SKIP() << "a sanitizer build cannot preload the driver's compile log";
#else
    const VariantCase& c = GetParam();
    GameSandbox game(320, 180);
    game.linkAllAssets();
    game.tree.write("assets/settings/renderer_standard.ini",
                    std::string("[renderer]\nquality = ") + c.quality + "\n");
    std::vector<std::string> seed;
    std::string demo = projectAssetPath("demos/escape.txt");
    if (*c.seed != '\0') {
        seed = {"--seed", c.seed};
        demo = game.tree.path("escape.txt");
        std::vector<std::string> arguments = seed;
        arguments.insert(arguments.end(), {"--write_demo", demo});
        const ProcessResult written = game.run(arguments);
        ASSERT_TRUE(written.exited && written.exitStatus == 0) << written.output << written.errors;
    }
    const std::string log = game.tree.path("driver_code.log");
    std::vector<std::string> arguments = seed;
    if (c.mapFromTheTitle) {
        const ScreenClicks clicks = screenClicks(game.width, game.height);
        arguments.insert(arguments.end(),
                         {"--input_script",
                          game.tree.write("map.txt", clickLine(clicks.start) + "wait 1\ntap M\nwait 2\n")});
    } else {
        arguments.insert(arguments.end(), {"--demo", demo});
    }
    arguments.insert(arguments.end(), {"--fixed_dt", c.fixedDt, "--mute"});
    const ProcessResult played = game.run(
        arguments, "", std::chrono::minutes(8),
        {std::string("LD_PRELOAD=") + PELLIX_DRIVER_CODE_LOG_LIBRARY, "PELLIX_DRIVER_CODE_LOG=" + log});
    ASSERT_TRUE(played.exited) << played.output << played.errors;
    ASSERT_EQ(played.exitStatus, 0) << played.output << played.errors;
    // The whole way (both keys, the door, the won screen), or the map shown in a run.
    ASSERT_NE(played.output.find(c.mapFromTheTitle ? "states Title > Playing" : "states Playing > Won"),
              std::string::npos)
        << played.output;

    std::size_t whileLoading = 0;
    std::string inPlay;
    for (const std::string& line : splitLines(readWholeFile(log))) {
        if (line.rfind("frame 0 ", 0) == 0) {
            ++whileLoading;
        } else {
            inPlay += line + "\n";
        }
    }
    if (whileLoading == 0 && inPlay.empty()) {
        GTEST_SKIP() << "this GL driver builds no code through LLVM: there is nothing to log";
    }
    // "frame K NAME": K counts the frames begun, the demo's run starting with the first.
    EXPECT_EQ(inPlay, "") << whileLoading << " built while loading; built during the run:\n" << inPlay;
#endif
}

INSTANTIATE_TEST_SUITE_P(Runs, ShaderVariantsTest,
                         ::testing::Values(VariantCase{"ShippedCaveFast", "fast", "", "0.25"},
                                           VariantCase{"ShippedCaveFull", "full", "", "0.25"},
                                           VariantCase{"GeneratedCaveFast", "fast", "2027", "0.05"},
                                           VariantCase{"MapShownInAFullRun", "full", "", "0.25", true}),
                         [](const ::testing::TestParamInfo<VariantCase>& info) { return info.param.name; });

} // namespace
