// Every cave is proven winnable before a player sees it: its floor is voxelised, a way through both
// keys to the door is searched, and that way is walked through the game's own step and physics.
#include "app/route_demo.h"
#include "level/route_light.h"
#include "level/route_proof.h"
#include "support/shipped_cave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

TEST(RouteProof, ShippedCaveIsProvenAndItsReplayWins) {
    const ProofResult proof = proveLevel(shippedCaveProblem());
    std::printf("voxelise %.1f ms, search %.1f ms, replay %.1f ms; route %.1f m, %.2f s, %zu corners; %s\n",
                proof.timings.voxeliseMs, proof.timings.searchMs, proof.timings.replayMs,
                static_cast<double>(proof.routeLength), proof.routeSeconds, proof.route.size(),
                proof.reason.c_str());
    ASSERT_TRUE(proof.proven) << proof.reason;
    const SessionState end = playTimeline(shippedCaveProblem(), proof.timeline);
    EXPECT_EQ(end.gameState, GameState::Won);
    EXPECT_EQ(end.keyCount, 2);
}

} // namespace
