// The proven route of a cave, written as a demo, plays through the real game to the won screen.
#include "app/route_demo.h"
#include "level/route_proof.h"
#include "support/game_sandbox.h"
#include "support/process.h"
#include "support/shipped_cave.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(RouteDemoEndToEnd, ShippedCavesProvenRouteEscapesInTheGame) {
    const ProofResult proof = proveLevel(shippedCave().problem);
    ASSERT_TRUE(proof.proven) << proof.reason;
    GameSandbox game(128, 80);
    game.linkAllAssets();
    game.tree.write("assets/settings/renderer_standard.ini", "[renderer]\nquality = fast\n");
    const std::string demo = game.tree.path("route.txt");
    game.tree.write("route.txt",
                    routeDemoText(proof.timeline, "Tobolt Pellix: the proven escape of the shipped cave."));
    // The proof walked at 1/60 s; its input changes only every 1/20 s, so the coarser step plays it too.
    const ProcessResult result = game.run({"--demo", demo, "--fixed_dt", "0.05", "--mute"});
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const auto lines = splitLines(result.output);
    ASSERT_GE(lines.size(), 2u) << result.output;
    EXPECT_TRUE(endsWith(lines[lines.size() - 2], "states Playing > Won")) << result.output;
    EXPECT_TRUE(endsWith(lines.back(), " s with 2 keys.")) << lines.back();
}

} // namespace
