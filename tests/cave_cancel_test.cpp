// A cave no longer wanted stops being made: between the generator's stages, between a candidate and
// its proof, and before the next sub-seed; nothing it leaves is taken for proven.
#include "level/cave_build.h"
#include "level/route_proof.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(CaveCancel, AFlagSetWhileACandidateIsBuiltStopsBeforeItsProofAndTheNextSubSeed) {
    std::atomic<bool> cancel{false};
    ProofSettings settings;
    settings.cancel = &cancel;
    int built = 0;
    const ProvenLevel proven = proveSeed(
        7,
        [&](std::uint32_t subSeedOfAttempt, LevelData& level) {
            ++built;
            level = generateLevel(subSeedOfAttempt);
            cancel.store(true);
            return true;
        },
        8, settings);
    EXPECT_TRUE(proven.cancelled);
    EXPECT_FALSE(proven.proven);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(proven.proofMs, 0.0) << "no proof ran";
    EXPECT_EQ(proven.attempts, 0u);
}

TEST(CaveCancel, TheGeneratorStopsAtItsNextStage) {
    std::atomic<bool> cancel{true};
    std::vector<StageTime> times;
    GenerateOptions options;
    options.cancel = &cancel;
    options.times = &times;
    const LevelData level = generateLevel(7, options);
    EXPECT_TRUE(level.cave.meshes.empty()) << "no rock was carved";
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.back().name, "features");

    // And through the whole seed: nothing proven, nothing to show.
    const ProvenLevel proven = proveGeneratedSeed(7, {}, options);
    EXPECT_TRUE(proven.cancelled);
    EXPECT_FALSE(proven.proven);
}

// Unset, the flag changes nothing: the seed is proven as without it.
TEST(CaveCancel, AnUnsetFlagLeavesTheCaveAsItWas) {
    std::atomic<bool> cancel{false};
    ProofSettings settings;
    settings.cancel = &cancel;
    const ProvenLevel with = proveGeneratedSeed(13, settings);
    const ProvenLevel without = proveGeneratedSeed(13);
    ASSERT_TRUE(with.proven && without.proven);
    EXPECT_FALSE(with.cancelled);
    EXPECT_EQ(with.builtSeed, without.builtSeed);
    EXPECT_TRUE(collisionMesh(with.level).positions == collisionMesh(without.level).positions);
}

} // namespace
