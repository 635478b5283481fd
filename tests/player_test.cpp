/*
 * Checks the player's look, shake, walking, jumping and landing against worked values. The look
 * and shake tests need no physics: they feed turnPlayer a cursor, an eye position and a frame
 * time, and it updates the angles, view vectors, shake and eye held in PlayerState. The
 * PlayerController fixture adds a physics world with a floor and a settled body. There a frame
 * runs in a fixed order: movePlayer sets the walking velocity or queues a jump, turnPlayer places
 * the eye on the body, and the physics step carries the motion out.
 */
#include "world/angles.h"
#include "world/frame_steps.h"
#include "world/model.h"
#include "world/physics_environment.h"
#include "world/player.h"
#include "world/player_body.h"
#include "world/session.h"

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Three different non-zero coordinates, so a swapped or dropped axis shows up in a comparison.
const glm::vec3 eye{2.0f, 3.0f, 4.0f};

void expectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One row of the cursor table: the positions are fed in order to a fresh player, and yaw and pitch
// are the degrees expected after the last one.
struct CursorPath {
    std::string name;
    std::vector<glm::ivec2> cursor; // one update per entry
    float yaw;
    float pitch;
};

// The expected angles follow from the default sensitivity of 0.1 degree per pixel, with window y
// growing downwards. In the (-1, -1) row that position still counts as a move: from 100 to -1 is
// -101 pixels on both axes, giving yaw -10.1 and pitch +10.1. Only the position after it, (400,
// 700), turns nothing. In the last row 2000 pixels down would be -200 degrees; the clamp stores
// -89, so 100 pixels back up give -79 at once.
TEST(PlayerLook, CursorMovementTurnsTheEye) {
    const std::vector<CursorPath> paths = {
        {"first call turns nothing", {{937, -512}}, 0.0f, 0.0f},
        {"ten pixels right is one degree", {{500, 300}, {510, 300}}, 1.0f, 0.0f},
        {"moving up looks up", {{500, 300}, {500, 250}}, 0.0f, 5.0f},
        {"far down stops at -89", {{500, 300}, {500, 1300}}, 0.0f, -89.0f},
        {"far up stops at 89", {{500, 300}, {500, -700}}, 0.0f, 89.0f},
        {"(-1, -1) forgets the last cursor", {{100, 100}, {-1, -1}, {400, 700}}, -10.1f, 10.1f},
        {"yaw stays within one turn", {{0, 0}, {2000, 0}, {4000, 0}}, 40.0f, 0.0f},
        {"and so does a turn to the left", {{0, 0}, {-2000, 0}}, 160.0f, 0.0f},
        {"clamped pitch turns back at once", {{0, 0}, {0, 2000}, {0, 1900}}, 0.0f, -79.0f},
    };
    for (const CursorPath& path : paths) {
        SCOPED_TRACE(path.name);
        PlayerState player;
        for (const glm::ivec2& cursor : path.cursor) {
            turnPlayer(player, cursor.x, cursor.y, eye, 0.016f);
        }
        EXPECT_NEAR(player.yaw, path.yaw, 1e-4f);
        EXPECT_NEAR(player.pitch, path.pitch, 1e-4f);
    }
}

// The result lies in [-180, 180): the upper end is excluded, so 180 becomes -180. 1e7 + 90 is
// still a whole number that a float holds exactly, and 10000090 - 27778 * 360 = 10. The tiny
// negative value would be lost in rounding if a full turn were added to it, yet the result must
// stay below 180. Infinity and NaN have no direction and give 0.
TEST(Angles, WrapDegreesKeepsTheDirectionWithinOneTurn) {
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f},
        {179.5f, 179.5f},
        {180.0f, -180.0f},
        {-180.0f, -180.0f},
        {-180.5f, 179.5f},
        {400.0f, 40.0f},
        {-400.0f, -40.0f},
        {720.0f, 0.0f},
        {1e7f + 90.0f, 10.0f},
        {-1e-30f, -1e-30f},
        {std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& [degrees, expected] : cases) {
        SCOPED_TRACE(degrees);
        const float wrapped = wrapDegrees(degrees);
        EXPECT_GE(wrapped, -180.0f);
        EXPECT_LT(wrapped, 180.0f);
        EXPECT_NEAR(wrapped, expected, 1e-3f);
    }
}

// A huge sweep of the mouse must not cost the small turns after it: without the wrap the yaw
// grows past 2^24 degrees, where a tenth of a degree no longer changes it.
TEST(PlayerLook, SmallTurnsStillCountAfterAHugeMouseMotion) {
    // The last turn is a single pixel at a cursor position near 2e9, where neighbouring floats are
    // 128 apart. It counts only if the two positions are subtracted as integers before the
    // difference becomes a float.
    PlayerState player;
    setSensitivity(player, 90.0f);
    turnPlayer(player, 0, 0, eye, 0.016f);
    turnPlayer(player, 2000000000, 0, eye, 0.016f); // 1.8e11 degrees
    const float afterSweep = player.yaw;
    EXPECT_GE(afterSweep, -180.0f);
    EXPECT_LT(afterSweep, 180.0f);
    setSensitivity(player, 0.1f);
    turnPlayer(player, 2000000001, 0, eye, 0.016f);
    EXPECT_NEAR(player.yaw, wrapDegrees(afterSweep + 0.1f), 1e-4f);
    EXPECT_TRUE(std::isfinite(player.front.x));
}

TEST(PlayerLook, LevelViewAlongXAxis) {
    PlayerState player;
    // The first update has no earlier cursor to compare with, so both angles stay 0, but it still
    // fills in the view vectors and the eye. Sine and cosine of 0 are exact, which is why these
    // checks can ask for equality.
    turnPlayer(player, 10, 10, eye, 0.016f);
    EXPECT_EQ(player.front, glm::vec3(1.0f, 0.0f, 0.0f));
    // Right is front cross up: x cross y gives +z.
    EXPECT_EQ(player.right, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(player.up, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(player.eye, eye);

    const glm::mat4 expected =
        glm::lookAt(eye, eye + glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(viewMatrix(player), expected);
    // Camera-to-world puts the camera's origin back at the eye.
    expectVec3Near(glm::vec3(glm::inverse(viewMatrix(player))[3]), eye, 1e-5f);
}

TEST(PlayerLook, YawAndPitchGiveTheViewingDirection) {
    PlayerState player;
    // The direction is (cos yaw * cos pitch, sin pitch, sin yaw * cos pitch). With yaw 90 and
    // pitch 30 that is (0, 0.5, 0.866), so positive yaw turns from +x towards +z.
    setYaw(player, 90.0f);
    setPitch(player, 30.0f);
    turnPlayer(player, 0, 0, eye, 0.016f);
    expectVec3Near(player.front, glm::vec3(0.0f, 0.5f, std::sqrt(3.0f) / 2.0f));
    expectVec3Near(player.right, glm::vec3(-1.0f, 0.0f, 0.0f));
    // Up must tilt along with the pitch; the world's y axis would give a dot product of 0.5 here.
    EXPECT_NEAR(glm::dot(player.up, player.front), 0.0f, 1e-6f);

    // setPitch stores any value; the next update clamps it.
    setPitch(player, 120.0f);
    EXPECT_EQ(player.pitch, 120.0f);
    turnPlayer(player, 0, 0, eye, 0.016f);
    EXPECT_EQ(player.pitch, 89.0f);
}

// 8 pixels at 0.25 degree are 2 degrees of yaw, and 20 pixels down are 5 degrees of pitch, upwards
// because of invertY.
TEST(PlayerLook, SensitivityAndInvertedLook) {
    PlayerState player;
    setSensitivity(player, 0.25f);
    player.invertY = true;
    turnPlayer(player, 0, 0, eye, 0.016f);
    turnPlayer(player, 8, 20, eye, 0.016f);
    EXPECT_FLOAT_EQ(player.yaw, 2.0f);
    // Down looks up when inverted.
    EXPECT_FLOAT_EQ(player.pitch, 5.0f);
}

TEST(PlayerLook, LookSettingsAndBrokenAngles) {
    PlayerState player;
    LookSettings settings;
    settings.yaw = 45.0f;
    settings.pitch = -20.0f;
    settings.sensitivity = 0.5f;
    settings.invertY = true;
    applyLook(player, settings);
    EXPECT_EQ(player.yaw, 45.0f);
    EXPECT_EQ(player.pitch, -20.0f);
    // This call only records the cursor. The next one moves 2 pixels right and 2 up at 0.5 degree
    // per pixel: yaw goes from 45 to 46, and the inverted pitch from -20 down to -21.
    turnPlayer(player, 0, 0, eye, 0.016f);
    turnPlayer(player, 2, -2, eye, 0.016f);
    EXPECT_EQ(player.yaw, 46.0f);
    EXPECT_EQ(player.pitch, -21.0f);

    // A settings file saying "nan" or "inf" must not leave the view broken for good.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // After the next update all three values must still be the old ones. The cursor moves 10
    // pixels right from x = 2, so the kept sensitivity of 0.5 takes the kept yaw from 46 to 51,
    // while the unchanged y leaves the pitch at -21.
    setYaw(player, nan);
    setPitch(player, inf);
    setSensitivity(player, nan);
    turnPlayer(player, 12, -2, eye, 0.016f);
    EXPECT_EQ(player.yaw, 51.0f);
    EXPECT_EQ(player.pitch, -21.0f);
    EXPECT_TRUE(std::isfinite(player.front.x));
}

TEST(PlayerLook, ForgottenCursorTurnsNothing) {
    PlayerState player;
    turnPlayer(player, 0, 0, eye, 0.016f);
    // From here the next position is treated like a first one, so even a jump of 5000 pixels must
    // not turn the view.
    forgetCursor(player);
    turnPlayer(player, 5000, -3000, eye, 0.016f);
    EXPECT_EQ(player.yaw, 0.0f);
    EXPECT_EQ(player.pitch, 0.0f);
}

// The offset's strength is amplitude * (remaining / duration)^1.5, while the time since the start
// times the frequency drives a sine or cosine on each axis. A frame time of 0 lets the test look
// at the very start without using up any of the shake.
TEST(PlayerShake, EnvelopeFadesToExactlyZero) {
    const float duration = 2.0f;
    const float amplitude = 0.4f;
    const float frequency = 40.0f;
    PlayerState player;
    turnPlayer(player, 0, 0, eye, 0.0f);
    startShake(player, duration, amplitude, frequency);
    EXPECT_FALSE(isShakeOver(player));

    // At its start the offset has the full amplitude.
    turnPlayer(player, 0, 0, eye, 0.0f);
    // At time 0 the three waves are sin(0) = 0, cos(0) = 1 and sin(1), so the y axis alone shows
    // the full 0.4.
    expectVec3Near(player.shake.offset, glm::vec3(0.0f, amplitude, std::sin(1.0f) * amplitude));
    expectVec3Near(player.eye, eye + player.shake.offset);

    // Halfway it is scaled by 0.5^1.5.
    turnPlayer(player, 0, 0, eye, 1.0f);
    // One of two seconds is left: 0.5^1.5 * 0.4 is about 0.141.
    const float k = std::pow(0.5f, 1.5f) * amplitude;
    const float s = 1.0f * frequency;
    // The looser tolerance is needed because the angles are in the hundreds of radians (8.5 * 40 =
    // 340), where a float's rounding is already near 1e-5.
    expectVec3Near(player.shake.offset,
                   glm::vec3(std::sin(7.0f * s) * k, std::cos(8.5f * s) * k, std::sin(9.2f * s + 1.0f) * k),
                   1e-5f);
    EXPECT_GT(glm::length(player.shake.offset), 0.0f);
    EXPECT_FALSE(isShakeOver(player));

    // The update that uses up the rest (overshooting here) leaves no offset at all.
    turnPlayer(player, 0, 0, eye, 1.5f);
    // Exact comparisons: one second was left and 1.5 s pass, so the remaining time must stop at 0
    // instead of going negative, and the eye must return to its place without a residue.
    EXPECT_EQ(player.shake.offset, glm::vec3(0.0f));
    EXPECT_EQ(player.eye, eye);
    EXPECT_TRUE(isShakeOver(player));
    EXPECT_EQ(player.shake.remaining, 0.0f);
}

// 0.25 + 0.25 is exactly 0.5 in floats, so the remaining time lands on 0 without overshooting. The
// shake must count as over at equality too.
TEST(PlayerShake, EndingExactlyOnTheLastUpdate) {
    PlayerState player;
    startShake(player, 0.5f, 0.4f, 40.0f);
    turnPlayer(player, 0, 0, eye, 0.25f);
    EXPECT_NE(player.shake.offset, glm::vec3(0.0f));
    turnPlayer(player, 0, 0, eye, 0.25f);
    EXPECT_EQ(player.shake.offset, glm::vec3(0.0f));
    EXPECT_TRUE(isShakeOver(player));
}

TEST(PlayerShake, RestartAndStop) {
    PlayerState player;
    startShake(player, 2.0f, 0.4f, 40.0f);
    turnPlayer(player, 0, 0, eye, 1.5f);
    // A restart replaces the 0.5 s still left with the full 2 s instead of adding to it. It also
    // clears the old offset at once, before any update.
    startShake(player, 2.0f, 0.4f, 40.0f);
    EXPECT_EQ(player.shake.offset, glm::vec3(0.0f));
    EXPECT_EQ(player.shake.remaining, 2.0f);

    turnPlayer(player, 0, 0, eye, 0.5f);
    // 1.5 s are still left here; the next update must show the eye unshaken all the same.
    stopShake(player);
    EXPECT_TRUE(isShakeOver(player));
    turnPlayer(player, 0, 0, eye, 0.5f);
    EXPECT_EQ(player.eye, eye);
}

// The capsule's measures in metres. The same values create the body and go into the ground test,
// so the two must change together; halfHeight is also the eye's height above the body's centre.
constexpr float radius = 0.3f;
constexpr float halfHeight = 1.4f;
constexpr float step = 1.0f / 60.0f;

// The player on a flat floor (y = 0) that reaches from x = -50 up to x = ledgeX.
class PlayerController : public ::testing::Test {
protected:
    static constexpr float ledgeX = 2.0f;

    // The two triangles are wound so that their normals point up. The body is dropped from y = 2
    // and gets 120 steps, two seconds, to come to rest. A failed ASSERT here keeps the test's own
    // body from running.
    void SetUp() override {
        ASSERT_TRUE(physics.addStaticMesh(
            {{-50.0f, 0.0f, -50.0f}, {ledgeX, 0.0f, -50.0f}, {ledgeX, 0.0f, 50.0f}, {-50.0f, 0.0f, 50.0f}},
            {0, 2, 1, 0, 3, 2}));
        body = physics.createPlayer(
            {0.0f, 2.0f, 0.0f}, glm::angleAxis(1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f)), radius, halfHeight);
        ASSERT_TRUE(body.valid());
        for (int i = 0; i < 120; ++i) {
            physics.step(step);
        }
        ASSERT_TRUE(grounded());
        look(0.0f, 0.0f);
    }

    bool grounded() const { return physics.isGrounded(body, halfHeight, radius); }

    glm::vec3 eyeOnBody() const { return body.getPosition() + glm::vec3(0.0f, halfHeight, 0.0f); }

    // Setting the angles alone leaves the view vectors as they were; the update derives them. Its
    // cursor is (0, 0) on every call and its frame time 0, so it adds no turn and uses up no
    // shake.
    void look(float yaw, float pitch) {
        setYaw(player, yaw);
        setPitch(player, pitch);
        turnPlayer(player, 0, 0, eyeOnBody(), 0.0f);
    }

    // A playing frame's part of the player: move, then place the eye, then one physics step.
    void frame(float dt = step) {
        movePlayer(player, input, body, grounded(), dt);
        // The eye takes the body's position from before this frame's step, so it trails the body
        // by one step.
        turnPlayer(player, 0, 0, eyeOnBody(), dt);
        physics.step(dt);
    }

    // Reads the jump waiting to be applied from the state hung on the Bullet body. The pointer is
    // untyped, so the cast holds only while a PlayerBodyState is what is stored there.
    glm::vec3 pendingChange() const {
        return static_cast<const PlayerBodyState*>(body.handle()->getUserPointer())->pendingVelocityChange;
    }

    // Members are destroyed in reverse order, so body goes before the physics world it was created
    // in.
    PhysicsEnvironment physics;
    PlayerBody body;
    PlayerState player;
    InputState input;
};

struct WalkCase {
    std::string name;
    bool w, a, s, d;
    float yaw;
    float pitch;
    // World x and z; the z speed sits in this vector's y.
    glm::vec2 velocityXZ;
    bool moving;
};

TEST_F(PlayerController, KeysSetTheHorizontalVelocity) {
    const float diagonal = 3.0f / std::sqrt(2.0f);
    // Looking 60 degrees up the forward part is half as long as the sideways one.
    const float upX = 3.0f * 0.5f / std::sqrt(1.25f);
    // At 60 degrees the view's horizontal part is cos 60 = 0.5 and is not stretched back to 1
    // before the sideways part is added. The sum (0.5, 1) has length sqrt(1.25), and scaling it to
    // 3 m/s gives about (1.34, 2.68).
    const float upZ = 3.0f * 1.0f / std::sqrt(1.25f);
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
        // No physics step follows, so the velocity read back is exactly what movePlayer set,
        // without gravity or friction.
        movePlayer(player, input, body, true, step);

        const glm::vec3 velocity = body.getLinearVelocity();
        EXPECT_NEAR(velocity.x, test.velocityXZ.x, 1e-5f);
        EXPECT_NEAR(velocity.z, test.velocityXZ.y, 1e-5f);
        EXPECT_EQ(velocity.y, -2.0f);
        EXPECT_EQ(player.moving, test.moving);
        // Opposite keys count as moving but have no direction, so the length check leaves them
        // out.
        if (test.moving && test.velocityXZ != glm::vec2(0.0f)) {
            EXPECT_FLOAT_EQ(glm::length(glm::vec2(velocity.x, velocity.z)), 3.0f);
        }
    }
}

// A gamepad's walk stick: its share of the walking speed in its direction, never faster; the keys win.
TEST_F(PlayerController, TheWalkStickWalksUpToTheWalkingSpeed) {
    struct Case {
        const char* name;
        glm::vec2 stick; // right, forward
        bool w;
        float yaw;
        glm::vec2 velocityXZ;
    };
    // The stick's length scales the 3 m/s and is capped at 1: half a tilt gives 1.5, and a tilt of
    // 3 gives 3, not 9. In the key's row the stick alone would give 0.6, but W sets the full 3. A
    // NaN on one axis discards the whole stick, including the valid 1 on the other.
    const Case cases[] = {
        {"full forward", {0.0f, 1.0f}, false, 0.0f, {3.0f, 0.0f}},
        {"half forward", {0.0f, 0.5f}, false, 0.0f, {1.5f, 0.0f}},
        {"right", {1.0f, 0.0f}, false, 0.0f, {0.0f, 3.0f}},
        {"beyond full tilt", {0.0f, 3.0f}, false, 0.0f, {3.0f, 0.0f}},
        {"turned by 90 degrees", {0.0f, 1.0f}, false, 90.0f, {0.0f, 3.0f}},
        {"the key wins", {0.0f, 0.2f}, true, 0.0f, {3.0f, 0.0f}},
        {"not a number", {NAN, 1.0f}, false, 0.0f, {0.0f, 0.0f}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        look(test.yaw, 0.0f);
        // Starts from empty input so that no key or stick value of the row before carries over.
        input = InputState{};
        input.moveForward = test.w;
        input.walkStickX = test.stick.x;
        input.walkStickY = test.stick.y;
        movePlayer(player, input, body, true, step);
        const glm::vec3 velocity = body.getLinearVelocity();
        EXPECT_NEAR(velocity.x, test.velocityXZ.x, 1e-5f);
        EXPECT_NEAR(velocity.z, test.velocityXZ.y, 1e-5f);
    }
    // The look stick turns within the same pitch limits as the mouse.
    look(0.0f, 0.0f);
    // The clamp must hold as soon as turnLookBy returns, since no turnPlayer call follows before
    // the check.
    turnLookBy(player, 30.0f, 500.0f);
    EXPECT_FLOAT_EQ(player.yaw, 30.0f);
    EXPECT_FLOAT_EQ(player.pitch, tuning::maxPitch);
    turnLookBy(player, NAN, 1.0f);
    EXPECT_FLOAT_EQ(player.yaw, 30.0f);
}

TEST_F(PlayerController, OneJumpPerPressAndOnlyFromTheGround) {
    input.jumpHeld = true;
    // The parts of a frame are called one by one here, because the queued jump can only be seen
    // between movePlayer and the physics step.
    movePlayer(player, input, body, grounded(), step);
    EXPECT_EQ(pendingChange(), glm::vec3(0.0f, 8.0f, 0.0f));
    EXPECT_TRUE(input.jumpUsed);
    const float before = body.getLinearVelocity().y;
    turnPlayer(player, 0, 0, eyeOnBody(), step);
    physics.step(step);
    // The whole change arrives in the next step, less one step of gravity.
    EXPECT_NEAR(body.getLinearVelocity().y - before, 8.0f - 9.81f * step, 0.05f);

    // Holding Space on: no second jump while rising.
    for (int i = 0; i < 10; ++i) {
        // Gravity alone slows the rise a little each frame; a second jump would add 8 m/s, so a
        // speed that falls every time proves there was none.
        const float vy = body.getLinearVelocity().y;
        frame();
        EXPECT_LT(body.getLinearVelocity().y, vy);
    }
    ASSERT_FALSE(grounded());

    // Released and pressed again in mid-air: nothing.
    input.jumpHeld = false;
    // The latch is cleared by hand together with the key, so being in the air is the only thing
    // left that can refuse the next press.
    input.jumpUsed = false;
    frame();
    input.jumpHeld = true;
    for (int i = 0; i < 10; ++i) {
        const float vy = body.getLinearVelocity().y;
        frame();
        EXPECT_EQ(pendingChange(), glm::vec3(0.0f));
        EXPECT_LT(body.getLinearVelocity().y, vy);
    }
    // A refused press must not set the latch; only a jump that really starts uses it up.
    EXPECT_FALSE(input.jumpUsed);
}

TEST_F(PlayerController, NoJumpWithoutSpaceOrWhileTheLatchHolds) {
    frame();
    EXPECT_EQ(pendingChange(), glm::vec3(0.0f));
    input.jumpHeld = true;
    // On the ground with the key held, the latch alone must block the jump.
    input.jumpUsed = true;
    movePlayer(player, input, body, true, step);
    EXPECT_EQ(pendingChange(), glm::vec3(0.0f));
}

TEST_F(PlayerController, WalkingOffALedgeKeepsFalling) {
    input.moveForward = true;
    float fallingFrames = 0;
    // At 3 m/s the 2.3 m to the counting line take about 46 frames, and 30 more are counted beyond
    // it. The limit of 240 ends the loop if the player never gets there.
    for (int frameIndex = 0; frameIndex < 240 && fallingFrames < 30; ++frameIndex) {
        const float vyBefore = body.getLinearVelocity().y;
        movePlayer(player, input, body, grounded(), step);
        const glm::vec3 velocity = body.getLinearVelocity();
        // Walking must leave the vertical speed untouched to the last bit; resetting it each frame
        // would make the player float off the ledge.
        EXPECT_EQ(velocity.y, vyBefore);
        EXPECT_FLOAT_EQ(velocity.x, 3.0f);
        turnPlayer(player, 0, 0, eyeOnBody(), step);
        physics.step(step);
        if (body.getPosition().x > ledgeX + radius) {
            ++fallingFrames;
        }
    }
    ASSERT_EQ(fallingFrames, 30);
    // Half a second of free fall.
    EXPECT_LT(body.getLinearVelocity().y, -3.5f);
    EXPECT_LT(body.getPosition().y, 1.0f);
}

// The ground test step by step ('#' on the ground, '.' in the air, '|' a new run begins) and where
// a landing is heard ('L'). The body spawns a little above the floor: its first touch is no landing.
TEST(PlayerLanding, OnlyATouchDownAfterStandingIsALanding) {
    // Both strings have one character per step, and a '|' is copied into the result, so they line
    // up. In "..##...##" the touch at index 2 is the spawn's drop and stays silent, the one at
    // index 7 is heard, and index 8 is silent because the player is already standing.
    struct Case {
        const char* name;
        const char* ground;
        const char* landings;
    };
    const Case cases[] = {
        {"dropping onto the floor at spawn", "...###", "......"},
        {"spawned standing", "###", "..."},
        {"a jump after the spawn's drop", "..##...##", ".......L."},
        {"walking off a ledge", "#.....#", "......L"},
        {"two jumps", "#..#..#", "...L..L"},
        {"a new run drops at spawn again", "#..#|..#", "...L|..."},
        {"a new run from mid-air", "#.|.#..#", "..|....L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerState player;
        std::string heard;
        for (const char* g = c.ground; *g != '\0'; ++g) {
            if (*g == '|') {
                Model cave;
                PlayerBody noBody;
                WorldReset reset;
                reset.resetPlayer = true;
                // Resetting the player must also forget that it ever stood, or the drop at the
                // start of the next run would be heard as a landing. The empty model and body are
                // there only to fill the call.
                resetWorld(reset, cave, noBody, player);
                heard += '|';
                continue;
            }
            heard += noteGroundContact(player, *g == '#') ? 'L' : '.';
        }
        EXPECT_EQ(heard, c.landings);
    }
}

TEST_F(PlayerController, WalkingBobStaysInOneTurnAndSettlesAtZero) {
    input.moveForward = true;
    // Uneven and long frames, up to a quarter of a second, make the phase pass the end of its turn
    // by different amounts.
    const float frameTimes[] = {0.016f, 0.1f, 0.25f, 0.033f};
    for (int i = 0; i < 200; ++i) {
        frame(frameTimes[i % 4]);
        EXPECT_GE(player.bobPhase, 0.0f);
        EXPECT_LE(player.bobPhase, 6.2831855f);
    }
    input.moveForward = false;
    int framesToRest = 0;
    // The cap of 100 frames ends the loop if the phase never settles.
    while (player.bobPhase != 0.0f && framesToRest < 100) {
        frame(step);
        ++framesToRest;
    }
    // Easing by a share of what is left only approaches 0, so reaching it exactly takes a final
    // snap.
    EXPECT_EQ(player.bobPhase, 0.0f);
    // From at most one turn, easing at 5 per second, it is below 0.01 within about 1.3 s.
    EXPECT_LE(framesToRest, 90);
    frame(step);
    EXPECT_EQ(player.bobPhase, 0.0f);
    EXPECT_FALSE(player.moving);
}

} // namespace

// A tremor shakes the eye by up to 0.4 m a side, farther than the capsule keeps it from a wall: the
// picture then showed the far side of the rock (a black void) until the eye was held back.
TEST(PlayerShake, TheShownEyeStaysANearPlaneShortOfRock) {
    PhysicsEnvironment physics;
    // A wall across z = -5.
    const std::vector<glm::vec3> wall{
        {-5.0f, -5.0f, -5.0f}, {5.0f, -5.0f, -5.0f}, {5.0f, 5.0f, -5.0f}, {-5.0f, 5.0f, -5.0f}};
    ASSERT_TRUE(physics.addStaticMesh(wall, {0, 1, 2, 0, 2, 3}));
    // The unshaken point. The test shakes the eye away from here, and the function looks for rock
    // between the two.
    const glm::vec3 body(0.0f, 0.0f, -4.7f); // the capsule's 0.3 m from the wall
    struct Case {
        const char* what;
        glm::vec3 shaken;
        glm::vec3 shown;
    };
    const Case cases[] = {
        {"into the wall: held back to 0.15 m short", {0.0f, 0.0f, -5.1f}, {0.0f, 0.0f, -4.85f}},
        {"toward it, but short of the margin: kept", {0.0f, 0.0f, -4.8f}, {0.0f, 0.0f, -4.8f}},
        {"away from the wall: kept", {0.2f, 0.3f, -4.3f}, {0.2f, 0.3f, -4.3f}},
        {"no shake: kept", body, body},
    };
    for (const Case& c : cases) {
        PlayerState player;
        player.eye = c.shaken;
        keepEyeOutOfRock(player, physics, body);
        // A NaN would fail this check as well, which matters in the last row: eye and body
        // coincide there, so the line between them has no direction.
        EXPECT_NEAR(glm::distance(player.eye, c.shown), 0.0f, 1e-4f) << c.what;
    }
    // A body already closer than the margin shows from the body itself, never beyond the wall.
    PlayerState player;
    player.eye = glm::vec3(0.0f, 0.0f, -5.3f);
    // The body is 0.1 m from the wall. Keeping the full 0.15 m would push the eye back behind the
    // body to -4.85, so the hold-back stops at the body's own -4.9.
    keepEyeOutOfRock(player, physics, glm::vec3(0.0f, 0.0f, -4.9f));
    EXPECT_NEAR(player.eye.z, -4.9f, 1e-4f);
    physics.cleanup();
}
