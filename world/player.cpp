/*
 * Turns the player's input into a velocity for the physics body and a view for the camera.
 * movePlayer gathers keys and stick into a command and stepPlayer writes the resulting velocity to
 * the body; the body's position changes only when the physics steps. turnPlayer turns look travel
 * into yaw and pitch, rebuilds front, right and up from them, advances the shake and places the
 * eye. PlayerState joins the two halves: walking steers by the vectors the last turnPlayer left
 * behind, so these must be valid before the first step.
 */
#include "world/player.h"

#include "world/angles.h"
#include "world/player_body.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

// Single precision on purpose: every angle goes through this one factor.
constexpr float degreesToRadians = 0.017453292f;
constexpr float fullTurn = 6.2831855f;
// Per second: with dt 0.02 the phase shrinks by a tenth each step.
constexpr float bobEaseRate = 5.0f;
// Shrinking by a factor never reaches zero, so small phases snap to it. From 1.0 at a tenth per
// step that takes 44 steps.
constexpr float bobRestThreshold = 0.01f;

} // namespace

// Replaces the body's horizontal velocity outright and keeps the vertical one as read. Keys take
// precedence: the stick counts only when no direction key is down.
PlayerStepResult stepPlayer(PlayerState& state, const PlayerCommand& command, PlayerBody& body, bool onGround,
                            float dt) {
    PlayerStepResult result;
    // Steers with the previous turn's vectors: front x up is the horizontal right.
    const glm::vec3 sideways = glm::normalize(glm::cross(state.front, state.up));
    state.moving = false;

    const glm::vec3 current = body.getLinearVelocity();
    // Falling and jumping carry over; walking stops unless a key drives it.
    glm::vec3 velocity(0.0f, current.y, 0.0f);

    if (command.forward || command.backward || command.left || command.right) {
        glm::vec3 direction(0.0f);
        // Not normalised on its own: looking up or down, forward weighs less than sideways.
        const glm::vec3 forward(state.front.x, 0.0f, state.front.z);
        if (command.forward) {
            direction += forward;
        }
        if (command.backward) {
            direction -= forward;
        }
        if (command.left) {
            direction -= sideways;
        }
        if (command.right) {
            direction += sideways;
        }
        // Opposite keys sum to zero, which cannot be normalised. At a pitch of 45 degrees forward
        // has length 0.71 against 1 for sideways, so forward plus right heads about 55 degrees off
        // forward; the speed is still moveSpeed.
        if (glm::dot(direction, direction) > 0.0f) {
            direction = glm::normalize(direction);
            velocity.x = direction.x * tuning::moveSpeed;
            velocity.z = direction.z * tuning::moveSpeed;
        }
        // Opposite keys cancel the walk but still count as walking.
        state.moving = true;
    } else if (glm::dot(command.stick, command.stick) > 0.0f) {
        const glm::vec3 forward(state.front.x, 0.0f, state.front.z);
        const glm::vec3 direction = forward * command.stick.y + sideways * command.stick.x;
        // The tilt sets the speed and is capped at 1: (0.3, 0.4) walks at half speed, while (1,
        // 1), of length 1.41, gains nothing over a full push.
        const float tilt = std::fmin(glm::length(command.stick), 1.0f);
        if (glm::dot(direction, direction) > 0.0f) {
            const glm::vec3 walk = glm::normalize(direction) * (tilt * tuning::moveSpeed);
            velocity.x = walk.x;
            velocity.z = walk.z;
        }
        state.moving = true;
    }

    // Only from the ground; the caller's latch makes it one jump per press.
    if (command.jump && onGround) {
        // Queued rather than set: PhysicsEnvironment::step adds it just before simulating, so the
        // setLinearVelocity below does not wipe it out.
        body.addVelocityChange(glm::vec3(0.0f, tuning::jumpVelocity, 0.0f));
        result.jumped = true;
    }

    if (state.moving) {
        state.bobPhase += dt * tuning::bobSpeed;
        // Carries the remainder over so the cycle runs on without a jump: 6.30 becomes about
        // 0.017.
        if (state.bobPhase > fullTurn) {
            state.bobPhase -= fullTurn;
        }
    } else {
        state.bobPhase *= 1.0f - bobEaseRate * dt;
        if (std::fabs(state.bobPhase) < bobRestThreshold) {
            state.bobPhase = 0.0f;
        }
    }

    body.setLinearVelocity(velocity);
    result.walkVelocity = body.getLinearVelocity();
    return result;
}

PlayerStepResult movePlayer(PlayerState& state, InputState& input, PlayerBody& body, bool onGround,
                            float dt) {
    PlayerCommand command;
    command.forward = input.moveForward;
    command.backward = input.moveBackward;
    command.left = input.moveLeft;
    command.right = input.moveRight;
    // The latch closes only after a real jump, so a key pressed in mid-air and still held fires on
    // the first grounded step. Nothing here opens it again.
    command.jump = input.jumpHeld && !input.jumpUsed;
    if (std::isfinite(input.walkStickX) && std::isfinite(input.walkStickY)) {
        command.stick = glm::vec2(input.walkStickX, input.walkStickY);
    }
    const PlayerStepResult result = stepPlayer(state, command, body, onGround, dt);
    if (result.jumped) {
        input.jumpUsed = true;
    }
    return result;
}

// Works in degrees, without sensitivity or invertY. The direction vectors follow at the next
// turnPlayer.
void turnLookBy(PlayerState& state, float rightDegrees, float upDegrees) {
    if (!std::isfinite(rightDegrees) || !std::isfinite(upDegrees)) {
        return;
    }
    state.yaw = wrapDegrees(state.yaw + rightDegrees);
    state.pitch = std::fmax(-tuning::maxPitch, std::fmin(tuning::maxPitch, state.pitch + upDegrees));
}

bool noteGroundContact(PlayerState& state, bool onGround) {
    // Must be worked out before the state is overwritten. hasStood keeps the first contact ever
    // from counting as a landing: contact, air, contact returns false, false, true.
    const bool landed = onGround && !state.onGround && state.hasStood;
    state.onGround = onGround;
    state.hasStood = state.hasStood || onGround;
    return landed;
}

void turnPlayer(PlayerState& state, float travelRight, float travelDown, const glm::vec3& eyeOnBody,
                float dt) {
    // Travel that is no number would poison every later view.
    const bool finite = std::isfinite(travelRight) && std::isfinite(travelDown);
    const float turnRight = finite ? travelRight * state.sensitivity : 0.0f;
    const float turnDown = finite ? travelDown * state.sensitivity : 0.0f;
    state.yaw = wrapDegrees(state.yaw + turnRight);
    state.pitch += state.invertY ? turnDown : -turnDown;
    // At 90 degrees front would be parallel to the world's up, and the cross product that gives
    // `right` would have no direction; the limit has to stay below that.
    if (state.pitch > tuning::maxPitch) {
        state.pitch = tuning::maxPitch;
    }
    if (state.pitch < -tuning::maxPitch) {
        state.pitch = -tuning::maxPitch;
    }

    const float yawRadians = state.yaw * degreesToRadians;
    const float pitchRadians = state.pitch * degreesToRadians;
    // Yaw 0 looks along +x and yaw 90 along +z, which lies to the right of it, so a growing yaw
    // turns right.
    state.front =
        glm::normalize(glm::vec3(std::cos(yawRadians) * std::cos(pitchRadians), std::sin(pitchRadians),
                                 std::sin(yawRadians) * std::cos(pitchRadians)));

    Shake& shake = state.shake;
    if (shake.remaining > 0.0f) {
        shake.remaining -= dt;
        // Fades with the time left: halfway through, 0.5 to the power 1.5 leaves about 0.35 of the
        // amplitude. If this dt takes `remaining` below zero the power is not a number, but the
        // reset below replaces the offset before placeEye reads it.
        const float k = std::pow(shake.remaining / shake.duration, 1.5f) * shake.amplitude;
        const float s = (shake.duration - shake.remaining) * shake.frequency;
        shake.offset =
            glm::vec3(std::sin(7.0f * s) * k, std::cos(8.5f * s) * k, std::sin(9.2f * s + 1.0f) * k);
        if (shake.remaining <= 0.0f) {
            // The tremor ends exactly where the body is, not one small jolt away.
            shake.remaining = 0.0f;
            shake.offset = glm::vec3(0.0f);
        }
    } else {
        shake.offset = glm::vec3(0.0f);
    }

    placeEye(state, eyeOnBody);
    // Taken from the world's vertical instead of the old up, so `right` stays level and no roll
    // builds up over many turns.
    state.right = glm::normalize(glm::cross(state.front, glm::vec3(0.0f, 1.0f, 0.0f)));
    state.up = glm::normalize(glm::cross(state.right, state.front));
}

// Stored as given; turnPlayer wraps it, and clamps the pitch, before deriving the view from them.
void setYaw(PlayerState& state, float degrees) {
    if (std::isfinite(degrees)) {
        state.yaw = degrees;
    }
}

void setPitch(PlayerState& state, float degrees) {
    if (std::isfinite(degrees)) {
        state.pitch = degrees;
    }
}

void setSensitivity(PlayerState& state, float degreesPerPixel) {
    if (std::isfinite(degreesPerPixel)) {
        state.sensitivity = degreesPerPixel;
    }
}

// Each number that is not finite is skipped on its own, leaving the old value, while the others
// still apply.
void applyLook(PlayerState& state, const LookSettings& look) {
    setYaw(state, look.yaw);
    setPitch(state, look.pitch);
    setSensitivity(state, look.sensitivity);
    state.invertY = look.invertY;
}

// Replaces a shake already running. The duration goes in twice: one copy counts down, the other
// stays as the divisor for the fade.
void startShake(PlayerState& state, float duration, float amplitude, float frequency) {
    state.shake = Shake{duration, duration, amplitude, frequency, glm::vec3(0.0f)};
}

// shakeScale changes the size, not the length: at 0 the tremor runs its full time without moving
// the eye.
void startTremor(PlayerState& state) {
    startShake(state, tuning::tremorDuration, tuning::tremorAmplitude * state.shakeScale,
               tuning::tremorFrequency);
}

// The eye keeps the offset it already has until placeEye runs again.
void stopShake(PlayerState& state) {
    state.shake.remaining = 0.0f;
    state.shake.offset = glm::vec3(0.0f);
}

// Built afresh from the body's eye point each time, so offsets never add up from call to call, and
// calling it does not advance the shake.
void placeEye(PlayerState& state, const glm::vec3& eyeOnBody) {
    state.eye = eyeOnBody + state.shake.offset;
}

glm::vec3 interactionPoint(const PlayerState& state) {
    return state.eye + state.shake.offset;
}

// Relies on turnPlayer having left front and up at right angles; the shake is included through the
// eye.
glm::mat4 viewMatrix(const PlayerState& state) {
    return glm::lookAt(state.eye, state.eye + state.front, state.up);
}
