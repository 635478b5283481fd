// Every cave is proven winnable before a player sees it: its floor is voxelised, a way through both
// keys to the door is searched, and that way is walked through the game's own step and physics.
#include "app/route_demo.h"
#include "level/route_light.h"
#include "level/route_proof.h"
#include "world/model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const std::string root = PELLIX_SOURCE_DIR;

// The shipped cave, loaded once: importing the Collada files is the slow part.
const RouteProblem& shippedCave() {
    static const RouteProblem problem = [] {
        Model cave, entrance;
        std::string error;
        EXPECT_TRUE(cave.load(root + "/assets/meshes/cave_system_with_door.dae", error)) << error;
        EXPECT_TRUE(entrance.load(root + "/assets/meshes/entrance_1.dae", error)) << error;
        return routeProblemFromModels({&cave, &entrance}, cave, tuning::playerSpawn, 0.0f);
    }();
    return problem;
}

TEST(RouteProof, ShippedCaveIsProvenAndItsReplayWins) {
    const ProofResult proof = proveLevel(shippedCave());
    std::printf("voxelise %.1f ms, search %.1f ms, replay %.1f ms; route %.1f m, %.2f s, %zu corners; %s\n",
                proof.timings.voxeliseMs, proof.timings.searchMs, proof.timings.replayMs,
                static_cast<double>(proof.routeLength), proof.routeSeconds, proof.route.size(),
                proof.reason.c_str());
    ASSERT_TRUE(proof.proven) << proof.reason;
    const SessionState end = playTimeline(shippedCave(), proof.timeline);
    EXPECT_EQ(end.gameState, GameState::Won);
    EXPECT_EQ(end.keyCount, 2);
}

} // namespace
