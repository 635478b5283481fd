// Generated caves are proven before they are shown: a table of seeds, each proven with its escape
// replayed at both frame steps, the same twice, and a candidate spoilt by a hook passed over.
#include "level/cave_build.h"
#include "level/route_light.h"
#include "level/route_proof.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The cave as shown: lit along the way the proof found, and proven as lit.
TEST(SeedProof, EverySeedOfTheTableGivesAProvenCaveLitAlongItsWay) {
    for (const std::uint32_t seed : {1u, 7u, 13u, 2027u, 90210u, 4000000000u}) {
        SCOPED_TRACE(seed);
        const ProvenLevel proven = proveGeneratedSeed(seed);
        const ProofResult& proof = proven.proof;
        const float dark =
            longestDarkStretch(proof.route, lightPositions(proven.level), routeLitWithin).length;
        std::printf(
            "seed %u: %u attempt(s), built from %u; build %.0f ms, proof %.0f ms; escape %.1f s, dark "
            "stretch (8 m) %.1f m\n",
            seed, proven.attempts, proven.builtSeed, proven.buildMs, proven.proofMs, proof.routeSeconds,
            static_cast<double>(dark));
        EXPECT_LE(dark, 8.0f);
        for (const std::string& rejected : proven.rejected) {
            std::printf("  rejected %s\n", rejected.c_str());
        }
        ASSERT_TRUE(proven.proven) << proof.reason;
        EXPECT_EQ(proven.level.seed, proven.builtSeed);
        EXPECT_GE(proof.routeSeconds, 60.0);
        EXPECT_LE(proof.routeSeconds, 110.0);
        // The cave's route is the proven one, and the player starts facing its first leg.
        const std::vector<RoutePoint>& route = proven.level.route;
        ASSERT_EQ(route.size(), proof.route.size());
        EXPECT_EQ(route.front().kind, "start");
        EXPECT_EQ(route.back().kind, "door");
        EXPECT_EQ(
            std::count_if(route.begin(), route.end(), [](const RoutePoint& p) { return p.kind == "key1"; }),
            1);
        EXPECT_EQ(
            std::count_if(route.begin(), route.end(), [](const RoutePoint& p) { return p.kind == "key2"; }),
            1);
        EXPECT_FLOAT_EQ(proven.level.routeLength, proof.routeLength);
        const glm::vec3 leg = route[1].floor - route[0].floor;
        const float legYaw = std::atan2(leg.z, leg.x) / 0.017453292f;
        EXPECT_LT(std::fabs(std::remainder(legYaw - proven.level.spawnYaw, 360.0f)), 80.0f);
        const RouteProblem problem = routeProblemFromLevel(proven.level);
        for (const int factor : {1, replayFramesPerDecision}) {
            const SessionState end = playTimeline(problem, coarsenTimeline(proof.timeline, factor));
            EXPECT_EQ(end.gameState, GameState::Won) << "frames of " << factor << "/60 s";
            EXPECT_EQ(end.keyCount, 2);
        }
    }
}

// The same seed gives the same cave, the same route and the same input, whichever thread count.
TEST(SeedProof, TheSameSeedIsProvenTheSameWayTwice) {
    ProofSettings oneThread;
    oneThread.twoThreads = false;
    GenerateOptions generateOnOne;
    generateOnOne.twoThreads = false;
    const ProvenLevel first = proveGeneratedSeed(7);
    const ProvenLevel again = proveGeneratedSeed(7, oneThread, generateOnOne);
    ASSERT_TRUE(first.proven && again.proven) << first.proof.reason << again.proof.reason;
    EXPECT_TRUE(collisionMesh(first.level).positions == collisionMesh(again.level).positions);
    EXPECT_EQ(lightPositions(first.level), lightPositions(again.level));
    EXPECT_EQ(first.builtSeed, again.builtSeed);
    EXPECT_TRUE(first.proof.route == again.proof.route);
    EXPECT_TRUE(first.proof.timeline.steps == again.proof.timeline.steps);
}

// A candidate whose door hall a hook raised out of reach is refused, and the cave handed on is the
// next sub-seed's, untouched.
TEST(SeedProof, ACandidateWithItsDoorHallOutOfReachIsNeverShown) {
    const std::uint32_t seed = 7;
    const ProvenLevel proven = proveSeed(seed, [&](std::uint32_t subSeedOfAttempt, LevelData& level) {
        level = generateLevel(subSeedOfAttempt);
        if (subSeedOfAttempt == seed) {
            raiseAround(level, level.door, 12.0f, 6.0f);
        }
        return true;
    });
    ASSERT_TRUE(proven.proven) << proven.proof.reason;
    EXPECT_EQ(proven.attempts, 2u);
    EXPECT_EQ(proven.builtSeed, subSeed(seed, 1));
    EXPECT_EQ(proven.level.seed, subSeed(seed, 1));
    ASSERT_EQ(proven.rejected.size(), 1u);
    EXPECT_NE(proven.rejected[0].find("door"), std::string::npos) << proven.rejected[0];
}

// What the lighting adds is solid and walked through: a dressing that walls the door in makes the
// candidate fail once dressed, and the next sub-seed's cave is the one handed on.
TEST(SeedProof, ADressingThatBlocksTheWayIsCaughtByTheReplay) {
    const std::uint32_t seed = 13;
    int dressings = 0;
    const ProvenLevel proven = proveSeed(
        seed,
        [](std::uint32_t subSeedOfAttempt, LevelData& level) {
            level = generateLevel(subSeedOfAttempt);
            return true;
        },
        8, {},
        [&](LevelData& level, const std::vector<RouteCorner>& route) {
            ++dressings;
            if (level.seed != seed) {
                return lightProvenRoute(level, route);
            }
            // A closed box of rock 12 m across around the door.
            MeshData box;
            const glm::vec3 lo = level.door - glm::vec3(6.0f), hi = level.door + glm::vec3(6.0f);
            for (int corner = 0; corner < 8; ++corner)
                box.positions.emplace_back(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                           corner & 4 ? hi.z : lo.z);
            box.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                           2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
            box.normals.assign(box.positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
            box.uvs.assign(box.positions.size(), glm::vec2(0.0f));
            for (NamedMesh& named : level.cave.meshes)
                if (named.name == "Torches")
                    named.mesh.append(box);
            return true;
        });
    ASSERT_TRUE(proven.proven) << proven.proof.reason;
    EXPECT_EQ(proven.attempts, 2u);
    EXPECT_EQ(proven.level.seed, subSeed(seed, 1));
    ASSERT_EQ(proven.rejected.size(), 1u);
    EXPECT_NE(proven.rejected[0].find("once dressed"), std::string::npos) << proven.rejected[0];
    EXPECT_GE(dressings, 2);
}

} // namespace
