/*
 * Tests how the camera's player controller turns key state into motion of a real physics capsule.
 * SetUp lets the capsule settle on a floor with an edge, then each test sets InputState flags and
 * runs updatePlayer, either alone or inside a whole frame. Results are read from the body's
 * velocity, the velocity change waiting for the next step, the jump latch and the walking bob. In
 * a frame the controller runs before the physics step, so a jump is queued first and takes effect
 * in that step.
 */
#include "render/camera.h"
#include "world/physics_environment.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float radius = 0.3f;
constexpr float halfHeight = 1.4f;
constexpr float step = 1.0f / 60.0f;

// The player on a flat floor (y = 0) that reaches from x = -50 up to x = ledgeX.
class PlayerController : public ::testing::Test {
protected:
    static constexpr float ledgeX = 2.0f;

    void SetUp() override {
        ASSERT_TRUE(physics.addStaticMesh(
            {{-50.0f, 0.0f, -50.0f}, {ledgeX, 0.0f, -50.0f}, {ledgeX, 0.0f, 50.0f}, {-50.0f, 0.0f, 50.0f}},
            {0, 2, 1, 0, 3, 2}));
        // The centre starts at 2.0 and rests at 1.7, so the drop is only 0.3 and the 120 steps
        // below are ample for settling.
        body = physics.createPlayer(
            {0.0f, 2.0f, 0.0f}, glm::angleAxis(1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f)), radius, halfHeight);
        ASSERT_TRUE(body.valid());
        for (int i = 0; i < 120; ++i) {
            physics.step(step);
        }
        // Tests rely on starting from the ground; a failed ASSERT in SetUp keeps the test body
        // from running.
        ASSERT_TRUE(grounded());
        look(0.0f, 0.0f);
    }

    bool grounded() const { return physics.isGrounded(body, halfHeight, radius); }

    // With the capsule at rest the eye is 1.7 + 1.4 = 3.1 above the floor, a radius below the
    // capsule's top.
    glm::vec3 eye() const { return body.getPosition() + glm::vec3(0.0f, halfHeight, 0.0f); }

    void look(float yaw, float pitch) {
        camera.setYaw(yaw);
        camera.setPitch(pitch);
        camera.update(0.0f, 0, 0, eye());
    }

    // A playing frame's part of the controller: steer, then place the eye, then one physics step.
    void frame(float dt = step) {
        // Ground contact is taken from where the last step left the body, before this frame moves
        // it.
        camera.updatePlayer(dt, input, body, grounded());
        camera.update(dt, 0, 0, eye());
        physics.step(dt);
    }

    // Reads the queued change from the state object that the Bullet body carries as its user
    // pointer. The cast is unchecked, so the handle has to be valid and the pointer has to be a
    // PlayerBodyState. A step uses the change up, so it must be read before stepping to see a
    // jump.
    glm::vec3 pendingChange() const {
        return static_cast<const PlayerBodyState*>(body.handle()->getUserPointer())->pendingVelocityChange;
    }

    PhysicsEnvironment physics;
    PlayerBody body;
    Camera camera{60.0f, 1.5f, 0.1f, 100.0f};
    InputState input;
};

// One row of the key table. velocityXZ.y holds the world z speed, and moving is the expected
// walking flag, which may be true at zero speed.
struct WalkCase {
    std::string name;
    bool w, a, s, d;
    float yaw;
    float pitch;
    glm::vec2 velocityXZ;
    bool moving;
};

TEST_F(PlayerController, KeysSetTheHorizontalVelocity) {
    // Two keys together must not be faster than one: 3 / sqrt(2) is about 2.12 on each axis, for a
    // total of 3.
    const float diagonal = 3.0f / std::sqrt(2.0f);
    // Looking 60 degrees up the forward part is half as long as the sideways one.
    const float upX = 3.0f * 0.5f / std::sqrt(1.25f);
    // At a pitch of 60 degrees forward counts cos 60 = 0.5 against 1 for sideways. Scaling (0.5,
    // 1) to length 3 gives about 1.34 and 2.68.
    const float upZ = 3.0f * 1.0f / std::sqrt(1.25f);
    // At yaw 0 the view points along +x and its right is +z. Opposite keys cancel the velocity but
    // still count as walking, unlike no key at all.
    const std::vector<WalkCase> cases = {
        {"W", true, false, false, false, 0.0f, 0.0f, {3.0f, 0.0f}, true},
        {"S", false, false, true, false, 0.0f, 0.0f, {-3.0f, 0.0f}, true},
        {"D is the right of the view", false, false, false, true, 0.0f, 0.0f, {0.0f, 3.0f}, true},
        {"A", false, true, false, false, 0.0f, 0.0f, {0.0f, -3.0f}, true},
        {"W and D diagonal", true, false, false, true, 0.0f, 0.0f, {diagonal, diagonal}, true},
        {"W turned by 90 degrees", true, false, false, false, 90.0f, 0.0f, {0.0f, 3.0f}, true},
        {"W and S cancel but still walk", true, false, true, false, 0.0f, 0.0f, {0.0f, 0.0f}, true},
        {"A and D cancel but still walk", false, true, false, true, 0.0f, 0.0f, {0.0f, 0.0f}, true},
        {"all four keys", true, true, true, true, 0.0f, 0.0f, {0.0f, 0.0f}, true},
        {"looking up, forward weighs less", true, false, false, true, 0.0f, 60.0f, {upX, upZ}, true},
        {"no key stops the walk", false, false, false, false, 0.0f, 0.0f, {0.0f, 0.0f}, false},
    };
    for (const WalkCase& test : cases) {
        SCOPED_TRACE(test.name);
        look(test.yaw, test.pitch);
        input.moveForward = test.w;
        input.moveLeft = test.a;
        input.moveBackward = test.s;
        input.moveRight = test.d;
        // Whatever the body did before: horizontal motion is replaced, vertical motion kept.
        body.setLinearVelocity({5.0f, -2.0f, 7.0f});
        // No physics step follows, so the vertical speed can be compared exactly.
        camera.updatePlayer(step, input, body, true);

        const glm::vec3 velocity = body.getLinearVelocity();
        EXPECT_NEAR(velocity.x, test.velocityXZ.x, 1e-5f);
        EXPECT_NEAR(velocity.z, test.velocityXZ.y, 1e-5f);
        EXPECT_EQ(velocity.y, -2.0f);
        EXPECT_EQ(camera.isMoving(), test.moving);
        // Cancelled directions have no length to scale to 3, so they are left out.
        if (test.moving && test.velocityXZ != glm::vec2(0.0f)) {
            EXPECT_FLOAT_EQ(glm::length(glm::vec2(velocity.x, velocity.z)), 3.0f);
        }
    }
}

TEST_F(PlayerController, OneJumpPerPressAndOnlyFromTheGround) {
    input.jumpHeld = true;
    // Called directly and not through frame(), because the step inside frame() would use up the
    // queued jump before it could be read.
    camera.updatePlayer(step, input, body, grounded());
    EXPECT_EQ(pendingChange(), glm::vec3(0.0f, 8.0f, 0.0f));
    EXPECT_TRUE(input.jumpUsed);
    const float before = body.getLinearVelocity().y;
    camera.update(step, 0, 0, eye());
    physics.step(step);
    // The whole change arrives in the next step, less one step of gravity.
    EXPECT_NEAR(body.getLinearVelocity().y - before, 8.0f - 9.81f * step, 0.05f);

    // Holding Space on: no second jump while rising.
    for (int i = 0; i < 10; ++i) {
        const float vy = body.getLinearVelocity().y;
        frame();
        // While rising, gravity alone makes every frame slower than the last; a second jump would
        // push the speed up.
        EXPECT_LT(body.getLinearVelocity().y, vy);
    }
    // The next part is about pressing in mid-air, so it means nothing if the body has already
    // landed.
    ASSERT_FALSE(grounded());

    // Released and pressed again in mid-air: nothing.
    input.jumpHeld = false;
    // The latch is cleared by hand here, standing in for the release of the key. Only missing
    // ground contact is then left to prevent a jump.
    input.jumpUsed = false;
    frame();
    input.jumpHeld = true;
    for (int i = 0; i < 10; ++i) {
        const float vy = body.getLinearVelocity().y;
        frame();
        EXPECT_EQ(pendingChange(), glm::vec3(0.0f));
        EXPECT_LT(body.getLinearVelocity().y, vy);
    }
    // A press that causes no jump must not consume the latch.
    EXPECT_FALSE(input.jumpUsed);
}

TEST_F(PlayerController, NoJumpWithoutSpaceOrWhileTheLatchHolds) {
    frame();
    EXPECT_EQ(pendingChange(), glm::vec3(0.0f));
    input.jumpHeld = true;
    input.jumpUsed = true;
    // Space is held and the ground is reported as present, so the latch alone holds the jump back.
    camera.updatePlayer(step, input, body, true);
    EXPECT_EQ(pendingChange(), glm::vec3(0.0f));
}

TEST_F(PlayerController, WalkingOffALedgeKeepsFalling) {
    input.moveForward = true;
    float fallingFrames = 0;
    // The edge is reached in under a second at speed 3. The limit of 240 frames only ends the loop
    // if the body never gets there.
    for (int frameIndex = 0; frameIndex < 240 && fallingFrames < 30; ++frameIndex) {
        const float vyBefore = body.getLinearVelocity().y;
        camera.updatePlayer(step, input, body, grounded());
        const glm::vec3 velocity = body.getLinearVelocity();
        // The controller must hand the vertical speed back untouched every frame; resetting it
        // would make the player hover past the edge.
        EXPECT_EQ(velocity.y, vyBefore);
        EXPECT_FLOAT_EQ(velocity.x, 3.0f);
        camera.update(step, 0, 0, eye());
        physics.step(step);
        // Counts only once the centre is a full radius past the edge, at x > 2.3, where the floor
        // no longer lies under the capsule.
        if (body.getPosition().x > ledgeX + radius) {
            ++fallingFrames;
        }
    }
    ASSERT_EQ(fallingFrames, 30);
    // Half a second of free fall.
    EXPECT_LT(body.getLinearVelocity().y, -3.5f);
    // Half a second of falling costs about 1.2 of height, from 1.7 down to roughly 0.5 or lower.
    EXPECT_LT(body.getPosition().y, 1.0f);
}

TEST_F(PlayerController, WalkingBobStaysInOneTurnAndSettlesAtZero) {
    input.moveForward = true;
    // Uneven frame times, up to a quarter of a second, make the phase cross the end of a turn at
    // different points.
    const float frameTimes[] = {0.016f, 0.1f, 0.25f, 0.033f};
    for (int i = 0; i < 200; ++i) {
        frame(frameTimes[i % 4]);
        EXPECT_GE(camera.getBobPhase(), 0.0f);
        EXPECT_LE(camera.getBobPhase(), 6.2831855f);
    }
    input.moveForward = false;
    int framesToRest = 0;
    // The exact comparison with zero can end the loop only if the phase snaps to zero at last,
    // since easing by a fraction just keeps shrinking it. The cap of 100 frames stops the loop
    // otherwise.
    while (camera.getBobPhase() != 0.0f && framesToRest < 100) {
        frame(step);
        ++framesToRest;
    }
    EXPECT_EQ(camera.getBobPhase(), 0.0f);
    // From at most one turn, easing at 5 per second, it is below 0.01 within about 1.3 s.
    EXPECT_LE(framesToRest, 90);
    // One more idle frame shows that zero is a resting state and the phase does not start up
    // again.
    frame(step);
    EXPECT_EQ(camera.getBobPhase(), 0.0f);
    EXPECT_FALSE(camera.isMoving());
}

} // namespace
