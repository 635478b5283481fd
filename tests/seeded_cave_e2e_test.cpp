// A cave of any seed a player may type: its proven escape written as a demo, and that demo played by
// the real game to the won screen with both keys. Seed 0 is the shipped cave.
#include "app/settings.h"
#include "support/game_sandbox.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The size check comes first because the subtraction is unsigned: with a text shorter than the
// tail it would wrap round to a huge position.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The seed stays text because it goes unchanged into the arguments, the expected messages and the
// name of the test.
struct SeedCase {
    const char* seed;
    bool seedOnCommandLine; // else the demo's own header names the cave
};

class SeededCaveTest : public ::testing::TestWithParam<SeedCase> {};

// Two runs share one sandbox: the first proves the cave and writes its escape to a file, the
// second plays that file. The first must exit with status 0 before the second starts, since the
// demo is its input.
TEST_P(SeededCaveTest, ItsWrittenEscapePlaysToTheWonScreen) {
    const std::string seed = GetParam().seed;
    GameSandbox game(128, 80);
    game.linkAllAssets();
    game.tree.write("assets/settings/renderer_standard.ini", "[renderer]\nquality = fast\n");
    const std::string demo = game.tree.path("escape.txt");

    const ProcessResult written = game.run({"--seed", seed, "--write_demo", demo});
    ASSERT_TRUE(written.exited) << written.output << written.errors;
    ASSERT_EQ(written.exitStatus, 0) << written.output << written.errors;
    EXPECT_NE(written.output.find("The proven escape was written to '" + demo + "' (seed " + seed),
              std::string::npos)
        << written.output;

    std::vector<std::string> arguments = {"--demo", demo, "--fixed_dt", "0.05", "--mute"};
    if (GetParam().seedOnCommandLine) {
        // Put in front of the demo's arguments. Without this pair the second run has only the demo
        // file to learn its cave from.
        arguments.insert(arguments.begin(), {"--seed", seed});
    }
    const ProcessResult played = game.run(arguments);
    ASSERT_TRUE(played.exited) << played.output << played.errors;
    EXPECT_EQ(played.exitStatus, 0) << played.output << played.errors;
    const auto lines = splitLines(played.output);
    // Guards the index below: with fewer than two lines, the size minus 2 would wrap round.
    ASSERT_GE(lines.size(), 2u) << played.output;
    // The summary is the last line but one, and the closing line with the key count follows it.
    const std::string& summary = lines[lines.size() - 2];
    EXPECT_NE(summary.find("state Won, "), std::string::npos) << summary;
    EXPECT_NE(summary.find(", keys 2/2, "), std::string::npos) << summary;
    EXPECT_TRUE(endsWith(summary, "states Playing > Won")) << summary;
    EXPECT_TRUE(endsWith(lines.back(), " s with 2 keys.")) << lines.back();
    if (seed != "0") {
        EXPECT_NE(played.output.find("Cave of seed " + seed + ": built from "), std::string::npos) << played.output;
    }
}

// 4294967295 is the largest 32-bit seed, so the top of the range is played as well as parsed. The
// generator makes names such as Seed2027, which have to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Seeds, SeededCaveTest,
                         ::testing::Values(SeedCase{"0", true}, SeedCase{"3", false}, SeedCase{"2027", true},
                                           SeedCase{"4294967295", false}),
                         [](const ::testing::TestParamInfo<SeedCase>& info) {
                             return std::string("Seed") + info.param.seed;
                         });

// The table stands on both sides of the limit: 4294967295 is taken and 4294967296, one more, is
// refused. Signs, spaces, trailing letters, a hex prefix and empty text are refused too, while
// leading zeros are harmless: "000042" is 42, read as decimal and not as octal.
TEST(SeededCave, ASeedIsDecimalDigitsUpTo32Bits) {
    struct Case {
        const char* text;
        bool accepted;
        std::uint32_t seed;
    };
    const Case cases[] = {{"0", true, 0},           {"7", true, 7},      {"4294967295", true, 4294967295u},
                          {"4294967296", false, 0}, {"-1", false, 0},    {"12abc", false, 0},
                          {"", false, 0},           {" 7", false, 0},    {"99999999999999999999", false, 0},
                          {"0x10", false, 0},       {"000042", true, 42}};
    for (const Case& c : cases) {
        std::uint32_t seed = 0;
        EXPECT_EQ(parseCaveSeed(c.text, seed), c.accepted) << c.text;
        // The output value is compared only after an accepted text; the test asks nothing of it
        // after a refusal.
        if (c.accepted) {
            EXPECT_EQ(seed, c.seed) << c.text;
        }
    }
}

TEST(SeededCave, ASeedThatIsNoNumberIsRefusedBeforeAWindowOpens) {
    GameSandbox game(128, 80);
    game.linkAllAssets();
    const ProcessResult result = game.run({"--seed", "twelve"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 2) << result.output;
    EXPECT_NE(result.output.find("ERROR: --seed 'twelve' is no cave: it takes a whole number from 0 to "
                                 "4294967295 (0: the shipped cave)."),
              std::string::npos)
        << result.output;
    // The missing GLFW line is what shows that the refusal came before the window library was
    // started.
    EXPECT_EQ(result.output.find("GLFW was initialized."), std::string::npos) << result.output;
}

} // namespace
