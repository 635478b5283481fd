#pragma once

#include "world/player_body.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Model;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionShape;
class btRigidBody;
class btTriangleIndexVertexArray;

// The whole rigid-body world: the player's capsule, the level's static triangle meshes and the
// fixed-step simulation. Everything runs on the calling thread; a step returns when it is done.
class PhysicsEnvironment {
public:
    // The line the game stops with when a level mesh cannot become a collider.
    static constexpr const char* cookFailureMessage = "Failed to cook triangle mesh.";

    PhysicsEnvironment();
    ~PhysicsEnvironment(); // cleanup() if the owner has not done it yet

    PhysicsEnvironment(const PhysicsEnvironment&) = delete;
    PhysicsEnvironment& operator=(const PhysicsEnvironment&) = delete;

    // A dynamic capsule whose own axis is its local x; the game's pose (a quarter turn about +z) stands
    // it upright. Density 10, so the game's 0.3 x 1.4 capsule weighs about 9.05 kg. It cannot tip over
    // and never falls asleep. Returns an empty handle after cleanup() or for sizes that are not positive.
    PlayerBody createPlayer(const glm::vec3& position, const glm::quat& rotation, float radius,
                            float halfHeight);

    // One static body per mesh of the model, from its world-space positions and its indices (three per
    // triangle; one or two left-over indices are ignored). A mesh without vertices, without a whole
    // triangle, with an index out of range or a position that is not finite is refused: false is
    // returned at once, nothing is written, and the meshes before it stay in the world.
    bool addStaticModel(const Model& model);
    bool addStaticMesh(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices);

    // True when a short ray straight down from just above the lower hemisphere's centre meets any shape
    // other than the body's own within radius + 0.1.
    bool isGrounded(const PlayerBody& body, float halfHeight, float radius) const;

    // True when a ray from `point` straight down meets a static mesh within `depth` metres: a level
    // whose start point floats over nothing (or lies under its floor) cannot be played.
    // True when no static mesh crosses the line from `from` to within `clearance` metres of `to`
    // (the target's own collider does not hide it).
    bool isLineClear(const glm::vec3& from, const glm::vec3& to, float clearance) const;
    // How far from `from` toward `to` the first static mesh lies: the line's length when none crosses
    // it (or there is no world left), 0 for a line that is not finite.
    float distanceToStatic(const glm::vec3& from, const glm::vec3& to) const;
    bool hasFloorBelow(const glm::vec3& point, float depth) const;

    // Advances the world by exactly dt seconds (no sub-stepping, no interpolation). Velocity changes
    // added to player bodies since the last step are applied first. A dt that is not positive does nothing.
    void step(float dt);

    // Releases every body, shape and mesh, then the world and its parts, in that order. Safe to call
    // twice; the environment does nothing afterwards and the player handles must not be used again.
    void cleanup();

    int staticBodyCount() const { return static_cast<int>(staticMeshes.size()); }

private:
    // The share of the line from `from` to `to` before the first static mesh (1 when none).
    float closestStaticHit(const glm::vec3& from, const glm::vec3& to) const;

    // Bullet keeps pointers into the arrays, so they live exactly as long as the shape and its body.
    struct StaticMesh {
        std::vector<float> vertices;
        std::vector<int> indices;
        std::unique_ptr<btTriangleIndexVertexArray> arrays;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btRigidBody> body;
    };
    struct Player {
        PlayerBodyState state; // the body's user pointer points here
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btRigidBody> body;
    };

    // Declared in the order they are built; cleanup() tears them down in reverse.
    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfiguration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<StaticMesh>> staticMeshes;
};
