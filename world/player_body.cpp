/*
 * Passes velocity, position and reset requests to a Bullet body it does not own, converting
 * vectors between glm and Bullet on the way. A handle without a body reads as zeros and ignores
 * writes, and a write with a non-finite vector is dropped whole. A velocity change takes its own
 * path: it waits in the record behind the body's user pointer, so a velocity set later in the
 * frame does not erase it.
 */
#include "world/player_body.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace {

glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

btVector3 toBullet(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// A NaN in a body's state spreads through the broadphase; such input is dropped instead.
bool isFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The user pointer is untyped, so the cast holds only while a PlayerBodyState hangs there; null
// means no record, and callers test for it.
PlayerBodyState* stateOf(btRigidBody* body) {
    return static_cast<PlayerBodyState*>(body->getUserPointer());
}

} // namespace

glm::vec3 PlayerBody::getLinearVelocity() const {
    if (!body) {
        return glm::vec3(0.0f);
    }
    return toGlm(body->getLinearVelocity());
}

void PlayerBody::setLinearVelocity(const glm::vec3& velocity) {
    if (!body || !isFinite(velocity)) {
        return;
    }
    body->setLinearVelocity(toBullet(velocity));
    body->activate(true);
}

void PlayerBody::addVelocityChange(const glm::vec3& change) {
    if (!body || !isFinite(change)) {
        return;
    }
    if (PlayerBodyState* state = stateOf(body)) {
        // Changes add up until the step takes them: (0, 8, 0) and then (1, 0, 0) leave (1, 8, 0)
        // pending.
        state->pendingVelocityChange += change;
    } else {
        // A body the environment did not make has nowhere to keep it: apply it now.
        body->setLinearVelocity(body->getLinearVelocity() + toBullet(change));
    }
    body->activate(true);
}

glm::vec3 PlayerBody::getPosition() const {
    if (!body) {
        return glm::vec3(0.0f);
    }
    return toGlm(body->getWorldTransform().getOrigin());
}

void PlayerBody::resetTo(const glm::vec3& position) {
    if (!body || !isFinite(position)) {
        return;
    }
    btTransform transform = body->getWorldTransform();
    transform.setOrigin(toBullet(position));
    body->setWorldTransform(transform);
    // Bullet keeps a second pose and velocities for interpolation; left alone, they would still
    // describe the old place and motion.
    body->setInterpolationWorldTransform(transform);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body->clearForces();
    if (PlayerBodyState* state = stateOf(body)) {
        state->pendingVelocityChange = glm::vec3(0.0f);
    }
    body->activate(true);
}
