/*
 * Steps real Bullet worlds and checks how a player capsule behaves on flat triangle floors, which
 * input the environment refuses, and how static meshes move from one world to another. Most tests
 * take an empty environment from the fixture, lay floors with floorMesh, create a capsule above
 * them, let time pass in fixed steps and then compare position, velocity and the grounded answer.
 * A valid body handle is used only while its environment lives. Tests about several worlds or
 * threads make their own environments.
 */
#include "world/model.h"
#include "world/physics_environment.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

// Turns step counts into time: 180 steps are 3 s, 30 steps are 0.5 s.
constexpr float stepLength = 1.0f / 60.0f;
constexpr float radius = 0.3f;
constexpr float halfHeight = 1.4f;
// Distance from the capsule's centre to its lowest point when it stands upright.
constexpr float standingHeight = halfHeight + radius;

// A quarter turn about z carries local x, the capsule's long axis, onto world +y. Without it the
// capsule would lie on its side.
const glm::quat upright = glm::angleAxis(1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f));

// Two triangles covering [-20, 20] x [-20, 20] at height y.
ModelMesh floorMesh(float y) {
    ModelMesh mesh;
    mesh.name = "Floor";
    mesh.positions = {{-20.0f, y, -20.0f}, {20.0f, y, -20.0f}, {20.0f, y, 20.0f}, {-20.0f, y, 20.0f}};
    // Both triangles share the diagonal from corner 0 to corner 2 and are wound so that their
    // normals point up, towards the capsule.
    mesh.indices = {0, 2, 1, 0, 3, 2};
    return mesh;
}

void run(PhysicsEnvironment& physics, int steps) {
    for (int i = 0; i < steps; ++i) {
        physics.step(stepLength);
    }
}

// GoogleTest builds a new fixture for each test, so no floor or body carries over. The handles
// local to a test body go before the environment does.
class PhysicsTest : public ::testing::Test {
protected:
    // The centre starts 3 above the floor, so the lowest point falls 3 - 1.7 = 1.3, which takes
    // about 0.5 s. The rest of the 3 s lets the contact settle.
    PlayerBody standOnFloor(float floorY = 0.0f) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one
        // to return.
        EXPECT_TRUE(physics.addStaticMesh(floorMesh(floorY).positions, floorMesh(floorY).indices));
        PlayerBody body = physics.createPlayer({0.0f, floorY + 3.0f, 0.0f}, upright, radius, halfHeight);
        run(physics, 180);
        return body;
    }

    PhysicsEnvironment physics;
};

TEST_F(PhysicsTest, CapsuleComesToRestStandingUprightOnTheFloor) {
    PlayerBody body = standOnFloor(-2.0f);
    ASSERT_TRUE(body.valid());
    // The centre belongs at -2 + 1.7 = -0.3. A floor away from y = 0 shows that the height comes
    // from the mesh and not from the origin.
    EXPECT_NEAR(body.getPosition().y, -2.0f + standingHeight, 0.02f);
    EXPECT_NEAR(body.getPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(body.getPosition().z, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(body.getLinearVelocity()), 0.0f, 0.01f);
    // The capsule's own axis (local x) still points up: it has not tipped over.
    const btVector3 axis = body.handle()->getWorldTransform().getBasis() * btVector3(1.0f, 0.0f, 0.0f);
    // The y part of the turned axis is the cosine of the tilt, so 1e-3 allows a lean of about 2.6
    // degrees.
    EXPECT_NEAR(axis.y(), 1.0f, 1e-3f);
    EXPECT_TRUE(physics.isGrounded(body, halfHeight, radius));
}

TEST_F(PhysicsTest, PlayerMassFollowsFromDensityTen) {
    PlayerBody body = physics.createPlayer({0.0f, 2.0f, 0.0f}, upright, radius, halfHeight);
    ASSERT_TRUE(body.valid());
    // Volume is pi * 0.09 * 2.8 for the straight part plus 4/3 * pi * 0.027 for the caps, 0.9048
    // together; times density 10 that is 9.048. Bullet hands out the inverse mass, hence the
    // division.
    EXPECT_NEAR(1.0f / body.handle()->getInvMass(), 9.048f, 0.01f);
}

TEST_F(PhysicsTest, GroundedOnlyWhileTheFloorIsWithinTheRay) {
    // The ray ends 0.05 below the capsule's lowest point.
    struct Case {
        float lift;
        bool grounded;
    };
    // 0.04 and 0.06 lie on either side of the ray's reach of 0.05, so a reach wrong by more than
    // 0.01 fails here.
    const Case cases[] = {{0.0f, true}, {0.04f, true}, {0.06f, false}, {0.1f, false}, {5.0f, false}};
    ASSERT_TRUE(physics.addStaticMesh(floorMesh(0.0f).positions, floorMesh(0.0f).indices));
    PlayerBody body = physics.createPlayer({0.0f, standingHeight, 0.0f}, upright, radius, halfHeight);
    for (const Case& c : cases) {
        // No step runs between the move and the query, so gravity cannot change the height and the
        // answer has to follow the new position at once.
        body.resetTo({0.0f, standingHeight + c.lift, 0.0f});
        EXPECT_EQ(physics.isGrounded(body, halfHeight, radius), c.grounded) << "lifted by " << c.lift;
    }
}

TEST_F(PhysicsTest, RestingPlayerLiftedByATenthIsNotGrounded) {
    PlayerBody body = standOnFloor();
    ASSERT_TRUE(physics.isGrounded(body, halfHeight, radius));
    // The resting height may be off by up to 0.02, and 0.1 still clears the 0.05 reach with that
    // taken away.
    body.resetTo(body.getPosition() + glm::vec3(0.0f, 0.1f, 0.0f));
    EXPECT_FALSE(physics.isGrounded(body, halfHeight, radius));
}

TEST_F(PhysicsTest, OwnCapsuleNeverCountsButAnotherBodyDoes) {
    PlayerBody body = physics.createPlayer({0.0f, 10.0f, 0.0f}, upright, radius, halfHeight);
    // This world has no floor, so the one thing the ray could hit is the capsule it belongs to.
    EXPECT_FALSE(physics.isGrounded(body, halfHeight, radius));

    // A second capsule right below the first: its top is inside the first one's ray.
    PlayerBody below = physics.createPlayer({0.0f, 10.0f - 2.0f * standingHeight - 0.02f, 0.0f}, upright,
                                            radius, halfHeight);
    EXPECT_TRUE(physics.isGrounded(body, halfHeight, radius));
    // The body above does not count as ground: the ray looks down, and nothing lies below this
    // one.
    EXPECT_FALSE(physics.isGrounded(below, halfHeight, radius));

    // Even a ray that enters the capsule from outside (sizes that put its start above the body) ignores it.
    EXPECT_FALSE(physics.isGrounded(body, -2.0f, 1.0f));
}

TEST_F(PhysicsTest, WalkingCapsuleStaysUprightAndOnTheFloor) {
    PlayerBody body = standOnFloor();
    for (int i = 0; i < 120; ++i) {
        // Friction would eat the speed, so x is set again before each step. The current y is
        // passed through to leave gravity and the contact in charge of it.
        body.setLinearVelocity({3.0f, body.getLinearVelocity().y, 0.0f});
        physics.step(stepLength);
    }
    const btVector3 axis = body.handle()->getWorldTransform().getBasis() * btVector3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(axis.y(), 1.0f, 1e-3f);
    EXPECT_NEAR(body.getPosition().y, standingHeight, 0.02f);
    // Two seconds at 3 would cover 6; the bound of 5 leaves room for what friction takes within
    // each step. The floor reaches to x = 20, so the capsule cannot walk off it.
    EXPECT_GT(body.getPosition().x, 5.0f);
    EXPECT_TRUE(physics.isGrounded(body, halfHeight, radius));
}

TEST_F(PhysicsTest, JumpSurvivesTheVelocitySetLaterInTheFrameAndLandsAgain) {
    PlayerBody body = standOnFloor();
    const float restY = body.getPosition().y;

    // What the controller does in one frame: the jump first, then the walking velocity.
    body.addVelocityChange({0.0f, 8.0f, 0.0f});
    // The y read here does not hold the jump yet, so about 0 is written back. The jump has to be
    // kept apart from the velocity until the next step, or this line would wipe it out.
    body.setLinearVelocity({0.0f, body.getLinearVelocity().y, 0.0f});
    EXPECT_NEAR(body.getLinearVelocity().y, 0.0f, 0.01f) << "the change waits for the next step";

    physics.step(stepLength);
    // The jump and one step of gravity land in the same step: 8 - 0.1635 = 7.8365.
    EXPECT_NEAR(body.getLinearVelocity().y, 8.0f - 9.81f * stepLength, 0.02f);

    float peak = restY;
    int airborneSteps = 0;
    // The flight lasts about 2 * 8 / 9.81 = 1.63 s, or 98 steps, so 300 steps cover the whole jump
    // and leave about 3 s to come to rest.
    for (int i = 0; i < 300; ++i) {
        physics.step(stepLength);
        peak = std::max(peak, body.getPosition().y);
        if (!physics.isGrounded(body, halfHeight, radius)) {
            ++airborneSteps;
        }
    }
    // v^2 / 2g = 3.26 m; the discrete integration lands a little below that.
    EXPECT_NEAR(peak - restY, 8.0f * 8.0f / (2.0f * 9.81f), 0.1f);
    // Well under the 98 steps expected, yet far more than a brief loss of contact would give.
    EXPECT_GT(airborneSteps, 60);
    EXPECT_NEAR(body.getPosition().y, restY, 0.02f);
    EXPECT_TRUE(physics.isGrounded(body, halfHeight, radius));

    // The change is used once.
    run(physics, 30);
    EXPECT_NEAR(body.getPosition().y, restY, 0.02f);
}

TEST_F(PhysicsTest, SlidingCapsuleIsSlowedByFrictionOfOneHalf) {
    PlayerBody body = standOnFloor();
    body.setLinearVelocity({3.0f, 0.0f, 0.0f});
    run(physics, 30);
    // Kinetic friction 0.5 takes 0.5 g off the speed every second.
    EXPECT_NEAR(body.getLinearVelocity().x, 3.0f - 0.5f * 9.81f * 0.5f, 0.1f);
}

TEST_F(PhysicsTest, ResetClearsVelocityAndPendingChange) {
    PlayerBody body = physics.createPlayer({0.0f, 5.0f, 0.0f}, upright, radius, halfHeight);
    // Ten steps build up a falling speed of about 1.6, so the reset has a real velocity to clear
    // besides the pending jump.
    run(physics, 10);
    body.addVelocityChange({0.0f, 8.0f, 0.0f});
    body.resetTo({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(body.getPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(body.getLinearVelocity(), glm::vec3(0.0f));
    physics.step(stepLength);
    // One step of gravity from rest gives -0.1635; a jump left pending would show as about +7.84.
    EXPECT_NEAR(body.getLinearVelocity().y, -9.81f * stepLength, 1e-4f);
}

TEST_F(PhysicsTest, EveryStepAdvancesExactlyItsLength) {
    PlayerBody body = physics.createPlayer({0.0f, 100.0f, 0.0f}, upright, radius, halfHeight);
    // Free fall from rest: after k steps of length h the speed is exactly g k h.
    for (int k = 1; k <= 5; ++k) {
        physics.step(stepLength);
        // The tolerance is tight enough to show damping or a skipped step: after five steps the
        // speed must be -0.8175.
        EXPECT_NEAR(body.getLinearVelocity().y, -9.81f * stepLength * static_cast<float>(k), 1e-4f) << k;
    }
    // Steps of other lengths are not cut into 1/60 pieces or postponed.
    for (float dt : {1.0f / 120.0f, 1.0f / 30.0f, 0.25f}) {
        // The speed carries over from the steps before, so each length is judged by the difference
        // it makes.
        const float before = body.getLinearVelocity().y;
        physics.step(dt);
        // A step of 0.25 must add 2.4525 of falling speed. A stepper that ran one fixed 1/60 piece
        // would add 0.1635, and one that saved up time would add nothing for 1/120.
        EXPECT_NEAR(body.getLinearVelocity().y - before, -9.81f * dt, 1e-4f) << dt;
    }
}

TEST_F(PhysicsTest, StepsWithoutPositiveLengthChangeNothing) {
    PlayerBody body = physics.createPlayer({0.0f, 100.0f, 0.0f}, upright, radius, halfHeight);
    // NaN compares false with everything, so a test for dt <= 0 lets it through, and infinity
    // passes a test for dt > 0. Both need a check of their own.
    for (float dt : {0.0f, -stepLength, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity()}) {
        physics.step(dt);
        EXPECT_EQ(body.getPosition(), glm::vec3(0.0f, 100.0f, 0.0f)) << dt;
        EXPECT_EQ(body.getLinearVelocity(), glm::vec3(0.0f)) << dt;
    }
}

TEST_F(PhysicsTest, MeshesBulletCannotTakeAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<glm::vec3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    struct Case {
        const char* what;
        std::vector<glm::vec3> positions;
        std::vector<std::uint32_t> indices;
    };
    // The triangle has vertices 0 to 2, so index 3 is the first one out of range. The text in each
    // case names it when a check fails.
    const Case cases[] = {
        {"no vertices, no indices", {}, {}},
        {"no vertices", {}, {0, 1, 2}},
        {"no indices", triangle, {}},
        {"no whole triangle", triangle, {0, 1}},
        {"index out of range", triangle, {0, 1, 3}},
        {"position not finite", {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(physics.addStaticMesh(c.positions, c.indices)) << c.what;
    }
    // One environment went through all the cases, so a refusal that left a body behind would show
    // here.
    EXPECT_EQ(physics.staticBodyCount(), 0);
}

TEST_F(PhysicsTest, LeftOverIndicesAreIgnored) {
    ModelMesh floor = floorMesh(0.0f);
    floor.indices.push_back(7); // would be out of range, but it is not part of a whole triangle
    // Seven indices make two whole triangles with one left over, and the range check must stop at
    // the sixth.
    ASSERT_TRUE(physics.addStaticMesh(floor.positions, floor.indices));
    PlayerBody body = physics.createPlayer({0.0f, 3.0f, 0.0f}, upright, radius, halfHeight);
    run(physics, 180);
    EXPECT_NEAR(body.getPosition().y, standingHeight, 0.02f);
}

TEST_F(PhysicsTest, RefusedMeshStopsTheModelButKeepsTheMeshesBeforeIt) {
    Model model;
    model.meshes.push_back(floorMesh(0.0f));
    model.meshes.push_back(ModelMesh{}); // no vertices
    model.meshes.push_back(floorMesh(1.0f));
    // Meshes are taken in order and the second one ends the call, so the third is not added
    // although it is valid.
    EXPECT_FALSE(physics.addStaticModel(model));
    EXPECT_EQ(physics.staticBodyCount(), 1);

    PlayerBody body = physics.createPlayer({0.0f, 3.0f, 0.0f}, upright, radius, halfHeight);
    run(physics, 180);
    // A floor at y = 1 would hold the centre at 2.7 instead of 1.7. The capsule starts with its
    // lowest point at 1.3, above both heights.
    EXPECT_NEAR(body.getPosition().y, standingHeight, 0.02f) << "stands on the first floor, not the third";
}

TEST_F(PhysicsTest, WholeModelBecomesStaticBodies) {
    Model model;
    model.meshes.push_back(floorMesh(-5.0f));
    model.meshes.push_back(floorMesh(0.0f));
    EXPECT_TRUE(physics.addStaticModel(model));
    EXPECT_EQ(physics.staticBodyCount(), 2);
    // The environment keeps its own copy of the arrays.
    model.meshes.clear();
    // The model's vectors are freed before the first step, so a collider still reading them would
    // touch dead memory.
    PlayerBody body = physics.createPlayer({0.0f, 3.0f, 0.0f}, upright, radius, halfHeight);
    run(physics, 180);
    EXPECT_NEAR(body.getPosition().y, standingHeight, 0.02f);
}

TEST_F(PhysicsTest, CleanupTwiceAndAfterAFailureIsSafe) {
    // The handle is a temporary that ends with this statement, so none is left when cleanup takes
    // the world away.
    ASSERT_TRUE(standOnFloor().valid());
    EXPECT_FALSE(physics.addStaticMesh({}, {}));
    physics.cleanup();
    physics.cleanup();
    // Everything after cleanup is a harmless no-op.
    physics.step(stepLength);
    // The same floor and player sizes were accepted before cleanup, so it is the closed
    // environment that refuses them now.
    EXPECT_FALSE(physics.addStaticMesh(floorMesh(0.0f).positions, floorMesh(0.0f).indices));
    EXPECT_FALSE(physics.createPlayer({0.0f, 2.0f, 0.0f}, upright, radius, halfHeight).valid());
    EXPECT_FALSE(physics.isGrounded(PlayerBody(), halfHeight, radius));
    EXPECT_EQ(physics.staticBodyCount(), 0);
}

TEST(PhysicsEnvironment, CookedCollidersMoveToAnotherWorldAndOutliveTheirFirst) {
    // Declared outside the block so that the colliders outlive the world they were made in.
    CookedColliders cooked;
    {
        PhysicsEnvironment first;
        ASSERT_TRUE(first.addStaticMesh(floorMesh(-1.0f).positions, floorMesh(-1.0f).indices));
        ASSERT_TRUE(first.addStaticMesh(floorMesh(0.0f).positions, floorMesh(0.0f).indices));
        PlayerBody walked = first.createPlayer({0.0f, 3.0f, 0.0f}, upright, radius, halfHeight);
        run(first, 60); // the meshes have had contacts in their first world
        cooked = first.takeStaticMeshes();
        EXPECT_EQ(cooked.size(), 2u);
        EXPECT_EQ(first.staticBodyCount(), 0);
        // Looking down 10 from y = 2 would meet the floors at 0 and -1 if they were still in the
        // world.
        EXPECT_FALSE(first.hasFloorBelow({0.0f, 2.0f, 0.0f}, 10.0f));
        // The player stays, and falls now that nothing holds it.
        const float before = walked.getPosition().y;
        run(first, 30);
        // Half a second of free fall is about 1.2, well past the 0.5 asked for.
        EXPECT_LT(walked.getPosition().y, before - 0.5f);
    } // the first world goes before the meshes are used again

    PhysicsEnvironment second;
    second.addCooked(std::move(cooked));
    // std::move only permits the taking; that the holder ends up empty is a promise of addCooked,
    // so reading it afterwards is meant.
    EXPECT_TRUE(cooked.empty());
    EXPECT_EQ(second.staticBodyCount(), 2);
    PlayerBody body = second.createPlayer({0.0f, 3.0f, 0.0f}, upright, radius, halfHeight);
    run(second, 180);
    EXPECT_NEAR(body.getPosition().y, standingHeight, 0.02f) << "stands on the higher floor";
    EXPECT_TRUE(second.isGrounded(body, halfHeight, radius));

    // A world already cleaned up takes nothing: the meshes stay with their holder.
    CookedColliders back = second.takeStaticMeshes();
    PhysicsEnvironment closed;
    closed.cleanup();
    closed.addCooked(std::move(back));
    // Despite the std::move, both colliders are still here, so a caller can hand them to another
    // world.
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(closed.staticBodyCount(), 0);
}

TEST(PhysicsEnvironment, CreatePlayerRefusesSizesThatAreNotPositive) {
    PhysicsEnvironment physics;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Pairs of radius and half height with one bad value each; the other is a size that works
    // elsewhere in these tests.
    const float sizes[][2] = {{0.0f, 1.4f}, {0.3f, 0.0f}, {-0.3f, 1.4f}, {nan, 1.4f}, {0.3f, nan}};
    for (const auto& size : sizes) {
        EXPECT_FALSE(physics.createPlayer({0, 2, 0}, upright, size[0], size[1]).valid())
            << size[0] << " " << size[1];
    }
}

// The proof and the level loading make environments on threads of their own while another steps
// (a race on Bullet's process-wide rules shows under ThreadSanitizer).
TEST(PhysicsEnvironment, EnvironmentsMadeAndSteppedOnTwoThreadsAtOnceSlideAsOneAlone) {
    // The same fall and slide as in the friction test, in a world of its own, ending in one number
    // that depends on each step before it.
    const auto slide = [] {
        PhysicsEnvironment physics;
        EXPECT_TRUE(physics.addStaticMesh(floorMesh(0.0f).positions, floorMesh(0.0f).indices));
        PlayerBody body = physics.createPlayer({0.0f, 3.0f, 0.0f}, upright, radius, halfHeight);
        run(physics, 180);
        body.setLinearVelocity({3.0f, 0.0f, 0.0f});
        run(physics, 30);
        return body.getLinearVelocity().x;
    };
    const float alone = slide();
    // Each thread writes its own element, and both are read after the join, so the test itself has
    // no race.
    float onThreads[2] = {};
    std::thread other([&] { onThreads[1] = slide(); });
    onThreads[0] = slide();
    other.join();
    // Exact equality is right here: the same operations on the same input give the same bits
    // unless the worlds disturb each other.
    EXPECT_EQ(onThreads[0], alone);
    EXPECT_EQ(onThreads[1], alone);
}

TEST(PlayerBodyHandle, EmptyHandleAnswersZeroAndIgnoresCommands) {
    // A default handle belongs to no environment. Non-zero commands go in first, so the zeros read
    // afterwards show that none was stored.
    PlayerBody body;
    EXPECT_FALSE(body.valid());
    body.setLinearVelocity({1, 2, 3});
    body.addVelocityChange({0, 8, 0});
    body.resetTo({1, 1, 1});
    EXPECT_EQ(body.getLinearVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(body.getPosition(), glm::vec3(0.0f));
}

} // namespace
