#pragma once

#include <glm/glm.hpp>

class btRigidBody;

// What a player body carries beyond Bullet's own state. The PhysicsEnvironment owns one per player
// body and hangs it on the body's user pointer.
struct PlayerBodyState {
    // Added to the velocity at the start of the next simulation step, then cleared. Bullet's impulses
    // act at once and would be overwritten by the velocity the controller sets later in the frame.
    glm::vec3 pendingVelocityChange{0.0f};
};

// The player's capsule as the controller and the camera see it: a velocity to read and set, a
// velocity change for jumps, and the body's place. Keeps the physics engine out of their code.
// Does not own the body; the PhysicsEnvironment does.
class PlayerBody {
public:
    PlayerBody() = default;
    explicit PlayerBody(btRigidBody* body) : body(body) {}

    bool valid() const { return body != nullptr; }

    glm::vec3 getLinearVelocity() const;
    void setLinearVelocity(const glm::vec3& velocity); // wakes the body
    // Added at the next simulation step, on top of the velocity set before it.
    void addVelocityChange(const glm::vec3& change);
    glm::vec3 getPosition() const; // centre of the capsule (global pose)
    // Puts the body at a position with zero velocity and no pending change (a new session).
    void resetTo(const glm::vec3& position);

    btRigidBody* handle() const { return body; }

private:
    btRigidBody* body = nullptr;
};
