/*
 * Wraps a Bullet world in which one kind of body moves, the player capsules, against fixed
 * triangle meshes. Meshes enter through addStaticMesh, which checks and copies the data before
 * building a collider, or ready-made through addCooked, after takeStaticMeshes has lifted them out
 * of another environment. Callers set velocities on a PlayerBody, step() adds the queued changes
 * and simulates, and the ray queries answer questions about ground, floor and sight. Bullet holds
 * plain pointers to bodies, shapes and arrays, so this class owns them all and takes a body out of
 * the world before destroying it. Once cleanup() has run, a null world marks the environment as
 * finished.
 */
#include "world/physics_environment.h"

#include "world/model.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <mutex>

namespace {

// The capsule and the static meshes both take these two values, so a contact between them averages
// back to 0.5 friction and no bounce.
constexpr float surfaceFriction = 0.5f;
constexpr float surfaceRestitution = 0.0f;
constexpr float playerDensity = 10.0f;
constexpr float pi = 3.14159265358979f;

btVector3 toBullet(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

bool isFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The closest hit along a ray, never counting one body (the player's own capsule contains the ray's start).
struct IgnoreBodyRayCallback : btCollisionWorld::ClosestRayResultCallback {
    IgnoreBodyRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* ignored)
        : ClosestRayResultCallback(from, to), ignored(ignored) {}

    // Bullet asks this per broadphase proxy before it tests the shape itself, so the ignored body
    // can never become the closest hit and hide the floor behind it. The base class still applies
    // its group and mask filter to the others.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (static_cast<const btCollisionObject*>(proxy->m_clientObject) == ignored) {
            return false;
        }
        return ClosestRayResultCallback::needsCollision(proxy);
    }

    // Only compared, never followed; a null here would simply ignore nobody.
    const btCollisionObject* ignored;
};

// Contacts average the two surfaces' values, as the game's friction and restitution are tuned for;
// Bullet's own rule multiplies the frictions (two 0.5 surfaces would grip like 0.25).
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getFriction() + b->getFriction());
}

// A product would cancel all bounce as soon as one surface had none; the average keeps half, so
// 0.8 against 0.0 gives 0.4.
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return 0.5f * (a->getRestitution() + b->getRestitution());
}

} // namespace

PhysicsEnvironment::PhysicsEnvironment() {
    // Bullet's rules are process-wide: set once, as environments are made on the proof's and the
    // loading threads while others step.
    static std::once_flag rulesSet;
    std::call_once(rulesSet, [] {
        gCalculateCombinedFrictionCallback = &averageFriction;
        gCalculateCombinedRestitutionCallback = &averageRestitution;
    });
    // Each part receives raw pointers to the ones built before it, so the world comes last here
    // and goes first in cleanup().
    collisionConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(collisionConfiguration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      collisionConfiguration.get());
    world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
}

// Left to themselves the members would die in reverse order of declaration, meshes and players
// before the world, which would still list their deleted bodies. cleanup() removes the bodies
// first.
PhysicsEnvironment::~PhysicsEnvironment() {
    cleanup();
}

PlayerBody PhysicsEnvironment::createPlayer(const glm::vec3& position, const glm::quat& rotation,
                                            float radius, float halfHeight) {
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!world || !(radius > 0.0f) || !(halfHeight > 0.0f) || !std::isfinite(radius) ||
        !std::isfinite(halfHeight) || !isFinite(position)) {
        return PlayerBody();
    }
    auto player = std::make_unique<Player>();
    // Bullet's capsule height is the distance between the two sphere centres.
    player->shape = std::make_unique<btCapsuleShapeX>(radius, 2.0f * halfHeight);

    // Cylinder plus the two half spheres. For radius 0.3 and half height 1.4 that is about 0.792 +
    // 0.113 = 0.905, which at density 10 gives 9.05 kg.
    const float volume =
        pi * radius * radius * 2.0f * halfHeight + 4.0f / 3.0f * pi * radius * radius * radius;
    const float mass = playerDensity * volume;
    btVector3 inertia(0, 0, 0);
    player->shape->calculateLocalInertia(mass, inertia);

    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, player->shape.get(), inertia);
    // A NaN in any component makes the length NaN and so reaches w, which is why testing w alone
    // catches it; the pose then falls back to no rotation.
    glm::quat q = glm::normalize(rotation);
    if (!std::isfinite(q.w)) {
        q = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    // Bullet's quaternion takes w last, while glm's constructor takes it first. With no motion
    // state given, the body starts from this transform.
    info.m_startWorldTransform = btTransform(btQuaternion(q.x, q.y, q.z, q.w), toBullet(position));
    info.m_friction = surfaceFriction;
    info.m_restitution = surfaceRestitution;
    // Full angular damping: whatever turn the solver leaves is gone by the end of the step.
    info.m_angularDamping = 1.0f;
    player->body = std::make_unique<btRigidBody>(info);

    // Only turning about the vertical axis is allowed, so the capsule never tips over.
    player->body->setAngularFactor(btVector3(0.0f, 1.0f, 0.0f));
    // Setting a velocity does not wake a sleeping body in Bullet, so a player who had stood still
    // for a while would stop answering the controls.
    player->body->setActivationState(DISABLE_DEACTIVATION);
    // The state lives inside the heap-allocated Player, so this address holds when the players
    // vector grows or the unique_ptr is moved below.
    player->body->setUserPointer(&player->state);
    world->addRigidBody(player->body.get());

    PlayerBody handle(player->body.get());
    players.push_back(std::move(player));
    return handle;
}

bool PhysicsEnvironment::addStaticModel(const Model& model) {
    for (const ModelMesh& mesh : model.meshes) {
        if (!addStaticMesh(mesh.positions, mesh.indices)) {
            return false;
        }
    }
    return true;
}

bool PhysicsEnvironment::addStaticMesh(const std::vector<glm::vec3>& positions,
                                       const std::vector<std::uint32_t>& indices) {
    // Bullet counts vertices and indices in int, so sizes beyond that range are refused here and
    // below. All checks run before anything is built, so a refused mesh leaves no trace in the
    // world.
    if (!world || positions.empty() || positions.size() > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    // Whole triangles only: 8 indices make 2 triangles, and the last two are neither checked nor
    // copied.
    const std::size_t triangleCount = indices.size() / 3;
    if (triangleCount == 0 || triangleCount > static_cast<std::size_t>(INT32_MAX / 3)) {
        return false;
    }
    // As the vertex count fits an int, an index that passes here also survives the conversion to
    // the signed indices Bullet reads.
    for (std::size_t i = 0; i < triangleCount * 3; ++i) {
        if (indices[i] >= positions.size()) {
            return false;
        }
    }
    for (const glm::vec3& p : positions) {
        if (!isFinite(p)) {
            return false;
        }
    }

    auto mesh = std::make_unique<StaticMesh>();
    mesh->vertices.reserve(positions.size() * 3);
    for (const glm::vec3& p : positions) {
        mesh->vertices.insert(mesh->vertices.end(), {p.x, p.y, p.z});
    }
    mesh->indices.assign(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(triangleCount * 3));

    // The part only points at the two vectors, so its pointers are taken after both have reached
    // their final size. Strides are in bytes, from one triangle or vertex to the next: 12 each
    // with 4-byte int and float.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(triangleCount);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(positions.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    mesh->arrays = std::make_unique<btTriangleIndexVertexArray>();
    mesh->arrays->addIndexedMesh(part, PHY_INTEGER);
    // Builds the bounding-volume tree over the triangles, with quantized boxes. This is the costly
    // step that addCooked avoids by reusing the finished shape.
    mesh->shape = std::make_unique<btBvhTriangleMeshShape>(mesh->arrays.get(), true);
    addStaticBody(*mesh);
    staticMeshes.push_back(std::move(mesh));
    return true;
}

// Mass zero is what makes the body static to Bullet, and addRigidBody then files it in the static
// group that closestStaticHit filters for. The world must exist; both callers check that first.
void PhysicsEnvironment::addStaticBody(StaticMesh& mesh) {
    // Positions are already in world space, so every static body sits at the origin.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, mesh.shape.get());
    info.m_friction = surfaceFriction;
    info.m_restitution = surfaceRestitution;
    mesh.body = std::make_unique<btRigidBody>(info);
    world->addRigidBody(mesh.body.get());
}

// Hands over shapes and arrays together, leaving this environment without static bodies. Each
// StaticMesh stays at its heap address while its unique_ptr moves, so the shape's pointers into
// the arrays remain valid.
CookedColliders PhysicsEnvironment::takeStaticMeshes() {
    CookedColliders cooked;
    for (auto& mesh : staticMeshes) {
        if (world) {
            world->removeRigidBody(mesh->body.get());
        }
        // A fresh body in the next world: nothing of this world's contacts goes along.
        mesh->body.reset();
        cooked.meshes.push_back(std::move(mesh));
    }
    staticMeshes.clear();
    return cooked;
}

// The meshes passed addStaticMesh's checks when they were made, so only new bodies are needed.
// Without a world the call returns early and `cooked` keeps its meshes.
void PhysicsEnvironment::addCooked(CookedColliders&& cooked) {
    if (!world) {
        return;
    }
    for (auto& mesh : cooked.meshes) {
        addStaticBody(*mesh);
        staticMeshes.push_back(std::move(mesh));
    }
    cooked.meshes.clear();
}

// Defaulted here, where the Bullet types are complete, because destroying the owned shapes and
// bodies needs their full definitions.
CookedColliders::CookedColliders() = default;
CookedColliders::~CookedColliders() = default;
CookedColliders::CookedColliders(CookedColliders&& other) noexcept = default;
CookedColliders& CookedColliders::operator=(CookedColliders&& other) noexcept = default;

bool PhysicsEnvironment::isGrounded(const PlayerBody& body, float halfHeight, float radius) const {
    if (!world || !body.valid()) {
        return false;
    }
    // Assumes an upright capsule. With half height 1.4 and radius 0.3 the ray starts 1.35 below
    // the centre and is 0.4 long, ending at 1.75, which is 0.05 beneath the capsule's lowest point
    // at 1.7.
    const btVector3 centre = body.handle()->getWorldTransform().getOrigin();
    const btVector3 from(centre.x(), centre.y() - halfHeight + 0.05f, centre.z());
    const btVector3 to = from - btVector3(0.0f, radius + 0.1f, 0.0f);
    IgnoreBodyRayCallback callback(from, to, body.handle());
    world->rayTest(from, to, callback);
    return callback.hasHit();
}

bool PhysicsEnvironment::hasFloorBelow(const glm::vec3& point, float depth) const {
    if (!world || !(depth > 0.0f)) {
        return false;
    }
    const btVector3 from = toBullet(point);
    const btVector3 to = from - btVector3(0.0f, depth, 0.0f);
    // Collects all hits, because the closest one may be a player's capsule with the floor behind
    // it.
    btCollisionWorld::AllHitsRayResultCallback callback(from, to);
    world->rayTest(from, to, callback);
    for (int i = 0; i < callback.m_collisionObjects.size(); ++i) {
        if (callback.m_collisionObjects[i]->isStaticObject()) {
            return true;
        }
    }
    return false;
}

bool PhysicsEnvironment::isLineClear(const glm::vec3& from, const glm::vec3& to, float clearance) const {
    const glm::vec3 line = to - from;
    const float length = glm::length(line);
    if (!world || !std::isfinite(length)) {
        return false;
    }
    // A target within the clearance leaves nothing to test, and returning here also keeps a zero
    // length out of the division below.
    if (length <= clearance) {
        return true;
    }
    // The ray stops short of the target: with length 4 and clearance 0.5 it covers 3.5 / 4 = 0.875
    // of the line. A miss comes back as exactly 1 and so counts as clear.
    return !(closestStaticHit(from, from + line * ((length - clearance) / length)) < 1.0f);
}

float PhysicsEnvironment::distanceToStatic(const glm::vec3& from, const glm::vec3& to) const {
    const float length = glm::length(to - from);
    if (!std::isfinite(length)) {
        return 0.0f;
    }
    return world ? length * closestStaticHit(from, to) : length;
}

// Uses the world unchecked, so callers must test it first, as both do.
float PhysicsEnvironment::closestStaticHit(const glm::vec3& from, const glm::vec3& to) const {
    const btVector3 start = toBullet(from);
    const btVector3 end = toBullet(to);
    // The level's meshes only (not the player's capsule); the closest hit alone, so nothing is
    // gathered (this runs in the frame loop).
    btCollisionWorld::ClosestRayResultCallback callback(start, end);
    callback.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    callback.m_collisionFilterMask = btBroadphaseProxy::StaticFilter;
    world->rayTest(start, end, callback);
    return callback.hasHit() ? callback.m_closestHitFraction : 1.0f;
}

void PhysicsEnvironment::step(float dt) {
    if (!world || !(dt > 0.0f) || !std::isfinite(dt)) {
        return;
    }
    // Added straight to the velocity, so the change does not depend on mass, then zeroed so that
    // it counts for one step only.
    for (const auto& player : players) {
        glm::vec3& change = player->state.pendingVelocityChange;
        if (change != glm::vec3(0.0f)) {
            player->body->setLinearVelocity(player->body->getLinearVelocity() + toBullet(change));
            change = glm::vec3(0.0f);
        }
    }
    // No sub-steps: Bullet then takes dt as one step of exactly that length.
    world->stepSimulation(dt, 0);
}

// On a second call the world is null and the containers are empty, so nothing happens.
void PhysicsEnvironment::cleanup() {
    if (world) {
        for (const auto& mesh : staticMeshes) {
            world->removeRigidBody(mesh->body.get());
        }
        for (const auto& player : players) {
            world->removeRigidBody(player->body.get());
        }
    }
    // Bodies before their shapes, shapes before the arrays they read.
    staticMeshes.clear();
    players.clear();
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    collisionConfiguration.reset();
}
