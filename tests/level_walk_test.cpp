// The committed level can be won with the real physics: the player's capsule, made as the game
// makes it, stands on the floor at the start, walks the route as the player controller drives it,
// reaches both keys and the door in time, and nowhere on the floor falls through.
#include "support/level_route.h"

#include "world/model.h"
#include "world/physics_environment.h"
#include "world/player.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads the level once into a physics world shared by all cases, then drives one player body
// through it in fixed steps of a sixtieth of a second. Each case starts with the body back at the
// spawn point, and settle runs the world until the body rests. The route case then repeats one
// cycle per step: aim at the next waypoint, set the walking velocity, step the physics, check
// height and progress. Positions from the body are capsule centres, while waypoints and floor
// points lie on the floor, so height checks add standingCentre.
const std::string root = PELLIX_SOURCE_DIR;
const glm::vec3 spawn(0.0f, 2.0f, 0.0f);
const float radius = 0.3f, halfHeight = 1.4f;
// 0.3 + 1.4 = 1.7, so a body at rest on a floor at y = 0 has its centre at y = 1.7.
const float standingCentre = radius + halfHeight; // capsule centre above the floor it stands on
const float step = 1.0f / 60.0f;
const float timeLimit = 180.0f;

// One world for all cases: importing and cooking the cave is the slow part.
class LevelWalkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        cave = std::make_unique<Model>();
        entrance = std::make_unique<Model>();
        cave->load(root + "/assets/meshes/cave_system_with_door.dae", error);
        entrance->load(root + "/assets/meshes/entrance_1.dae", error);
        physics = std::make_unique<PhysicsEnvironment>();
        // The entrance is only added if the cave was, so one flag covers both; SetUp checks it
        // before each case.
        collidersAdded = physics->addStaticModel(*cave) && physics->addStaticModel(*entrance);
        // The quarter turn about z carries the x axis onto y, so the capsule stands upright.
        body = physics->createPlayer(spawn, glm::angleAxis(1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f)), radius,
                                     halfHeight);
    }
    static void TearDownTestSuite() {
        // The physics world goes first, while the models its colliders were made from still exist.
        physics.reset();
        entrance.reset();
        cave.reset();
    }
    void SetUp() override {
        ASSERT_FALSE(cave->meshes.empty());
        ASSERT_TRUE(collidersAdded);
        // The body is shared, so without this a case would start where the previous one left it.
        body.resetTo(spawn);
    }
    // Runs the world with the player standing still.
    static void settle(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / step); ++i) {
            const glm::vec3 v = body.getLinearVelocity();
            // Only the sideways speed is cleared on each step; keeping v.y lets the body go on
            // falling until it lands.
            body.setLinearVelocity(glm::vec3(0.0f, v.y, 0.0f));
            physics->step(step);
        }
    }

    static std::unique_ptr<Model> cave, entrance;
    static std::unique_ptr<PhysicsEnvironment> physics;
    static PlayerBody body;
    static bool collidersAdded;
};

std::unique_ptr<Model> LevelWalkTest::cave, LevelWalkTest::entrance;
std::unique_ptr<PhysicsEnvironment> LevelWalkTest::physics;
PlayerBody LevelWalkTest::body;
bool LevelWalkTest::collidersAdded = false;

// Ignores height, so a capsule centre can be compared directly with a point on the floor.
float horizontalDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

TEST_F(LevelWalkTest, PlayerComesToRestOnTheFlatFloorAtTheStart) {
    settle(2.0f);
    const glm::vec3 p = body.getPosition();
    EXPECT_NEAR(p.y, standingCentre, 0.05f);
    EXPECT_LT(horizontalDistance(p, spawn), 0.05f);
    EXPECT_LT(glm::length(body.getLinearVelocity()), 0.05f);
    EXPECT_TRUE(physics->isGrounded(body, halfHeight, radius));
}

TEST_F(LevelWalkTest, RouteReachesBothKeysAndTheDoorInTime) {
    std::vector<RouteWaypoint> route;
    std::string error;
    ASSERT_TRUE(readRoute(root + "/tests/data/route.txt", route, error)) << error;
    ASSERT_GE(route.size(), 4u);
    ASSERT_EQ(route.front().kind, "start");
    EXPECT_EQ(route.back().kind, "door");
    // The spawn point is 0.3 above the resting height, so the body must land before it walks.
    settle(1.0f);

    PlayerState player;
    InputState input;
    input.moveForward = true;
    float time = 0.0f;
    float lastProgressTime = 0.0f;
    float bestDistance = 1.0e9f;
    // Waypoint 0 is the start, so the walk aims at 1 and route[next - 1] is always valid.
    std::size_t next = 1;
    bool key1 = false, key2 = false, door = false;
    turnPlayer(player, 0, 0, body.getPosition() + glm::vec3(0.0f, halfHeight, 0.0f), 0.0f);
    while (next < route.size() && time < timeLimit) {
        const RouteWaypoint& target = route[next];
        // Taken before the step to aim from: a waypoint straight along +x gives a yaw of 0
        // degrees, one along +z gives 90.
        const glm::vec3 p = body.getPosition();
        // Steer at the waypoint as a player would with the mouse, then walk forward.
        setYaw(player, glm::degrees(std::atan2(target.floor.z - p.z, target.floor.x - p.x)));
        turnPlayer(player, 0, 0, p + glm::vec3(0.0f, halfHeight, 0.0f), step);
        // The grounded test and the new velocity come before the physics step, which then moves
        // the body.
        movePlayer(player, input, body, physics->isGrounded(body, halfHeight, radius), step);
        physics->step(step);
        time += step;

        const glm::vec3 now = body.getPosition();
        // The floor along the leg, from the waypoints on either side.
        const RouteWaypoint& from = route[next - 1];
        // Example: on a leg 10 long rising from 0 to 2, a body 4 from the target has along = 0.6
        // and floorY = 1.2. A leg of no length takes the target's height and avoids dividing by
        // zero.
        const float legLength = horizontalDistance(from.floor, target.floor);
        const float along =
            legLength > 0.0f
                ? glm::clamp(1.0f - horizontalDistance(now, target.floor) / legLength, 0.0f, 1.0f)
                : 1.0f;
        const float floorY = from.floor.y + (target.floor.y - from.floor.y) * along;
        // Over a floor at 0 the centre must stay between 1.3 and 2.7; the slack is needed because
        // the real floor may bend between waypoints.
        ASSERT_GT(now.y, floorY + standingCentre - 0.4f)
            << "sank through the floor near (" << now.x << ", " << now.z << ") at " << time << " s";
        ASSERT_LT(now.y, floorY + standingCentre + 1.0f)
            << "lifted off near (" << now.x << ", " << now.z << ")";

        const float distance = horizontalDistance(now, target.floor);
        // Gains under 0.1 leave bestDistance alone, so jitter is not progress but slow steps still
        // add up: from a best of 5.0 the body must get below 4.9 within two seconds.
        if (distance < bestDistance - 0.1f) {
            bestDistance = distance;
            lastProgressTime = time;
        }
        ASSERT_LT(time - lastProgressTime, 2.0f) << "stuck near (" << now.x << ", " << now.y << ", " << now.z
                                                 << ") on the way to waypoint " << next;
        if (distance < 0.35f) {
            // The body has moved since the last turn, so the view is brought to its new position
            // before the reach checks use it.
            turnPlayer(player, 0, 0, now + glm::vec3(0.0f, halfHeight, 0.0f), step);
            if (target.kind == "key1")
                key1 = cave->isNearKey1(interactionPoint(player));
            if (target.kind == "key2")
                key2 = cave->isNearKey2(interactionPoint(player));
            if (target.kind == "door")
                door = cave->isNearDoor(interactionPoint(player));
            ++next;
            // The next leg starts far away again; keeping the old best of about 0.35 would make it
            // look stuck.
            bestDistance = 1.0e9f;
            lastProgressTime = time;
        }
    }
    EXPECT_TRUE(key1) << "the first key is out of reach from its waypoint";
    EXPECT_TRUE(key2) << "the second key is out of reach from its waypoint";
    EXPECT_TRUE(door) << "the door is out of reach from its waypoint";
    EXPECT_EQ(next, route.size()) << "did not finish the route within " << timeLimit << " s";
    // Walking takes the time the route promises, with room for the game's 180 s.
    EXPECT_GT(time, 60.0f);
    EXPECT_LT(time, 110.0f);
}

TEST_F(LevelWalkTest, DroppedAnywhereOnTheFloorThePlayerLandsOnIt) {
    std::vector<glm::vec3> points;
    std::string error;
    ASSERT_TRUE(readFloorPoints(root + "/tests/data/route_floor_points.txt", points, error)) << error;
    ASSERT_GE(points.size(), 50u);
    for (const glm::vec3& floor : points) {
        // Starts 0.6 above the resting height: for a floor at 2 the centre begins at 4.3 and must
        // end between 3.6 and 4.0.
        body.resetTo(floor + glm::vec3(0.0f, standingCentre + 0.6f, 0.0f));
        settle(1.2f);
        const glm::vec3 p = body.getPosition();
        EXPECT_GT(p.y, floor.y + standingCentre - 0.1f)
            << "fell through at (" << floor.x << ", " << floor.y << ", " << floor.z << ")";
        // The upper margin is wider because a round capsule end touches a slope off its lowest
        // point, which holds the centre higher than on flat ground.
        EXPECT_LT(p.y, floor.y + standingCentre + 0.3f)
            << "hangs above the floor at (" << floor.x << ", " << floor.z << ")";
    }
}

} // namespace
