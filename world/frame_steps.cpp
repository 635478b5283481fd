#include "world/frame_steps.h"

#include "world/findable.h"
#include "world/truncate.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

PlayingStep stepPlaying(World& world, SessionState& session, InputState& input, FrameTiming& timing,
                        double now, std::ostream& log) {
    PlayingStep step;
    const float dt = timing.beginPlayingFrame(now);
    step.dt = dt;
    const bool tremorBefore = session.tremorActive;
    advanceSessionClock(session, dt, world.player, log);
    step.events.tremorStarted = session.tremorActive && !tremorBefore;

    // Jumps start only from the ground, once per press of Space.
    const bool onGround =
        world.physics.isGrounded(world.playerBody, tuning::playerHalfHeight, tuning::playerRadius);
    step.events.landed = noteGroundContact(world.player, onGround);
    const PlayerStepResult moved = movePlayer(world.player, input, world.playerBody, onGround, dt);
    step.events.jumped = moved.jumped;

    const std::int32_t keysBefore = session.keyCount;
    const bool freshPressAtDoor = input.interactHeld && !input.interactHeldBefore && session.nearDoor;
    applyInteractionRules(session, input);
    step.events.keyTaken = session.keyCount > keysBefore;
    step.events.doorOpened = session.gameState == GameState::Won;
    step.events.doorKnock = freshPressAtDoor && !step.events.doorOpened;

    const glm::vec3 eye = world.playerBody.getPosition() + glm::vec3(0.0f, tuning::eyeHeight, 0.0f);
    turnLookBy(world.player, input.lookRightDegrees, input.lookUpDegrees);
    input.lookRightDegrees = 0.0f;
    input.lookUpDegrees = 0.0f;
    turnPlayer(world.player, truncateTowardZero(input.cursorX), truncateTowardZero(input.cursorY), eye, dt);
    updateEmitters(world, dt);

    const glm::vec3 reachFrom = interactionPoint(world.player);
    storeProximity(
        session,
        [&](ProximityTarget target) {
            switch (target) {
            case ProximityTarget::Door:
                return world.cave.isNearDoor(reachFrom);
            case ProximityTarget::Key1:
                return world.cave.isNearKey1(reachFrom);
            case ProximityTarget::Key2:
                return world.cave.isNearKey2(reachFrom);
            }
            return false;
        },
        [&] {
            if (step.promptCount < step.promptSessions.size()) {
                step.promptSessions[step.promptCount++] = session;
            }
        });
    hideCollectedKeys(session, world.cave);

    // The walk holds for every step of the frame. Set only before the first, friction would eat into
    // it step by step, and a slow frame of many steps would walk the player short.
    const glm::vec3 walk = moved.walkVelocity;
    timing.runPhysicsSteps([&world, &walk](float physicsStep) {
        const glm::vec3 velocity = world.playerBody.getLinearVelocity();
        world.playerBody.setLinearVelocity(glm::vec3(walk.x, velocity.y, walk.z));
        world.physics.step(physicsStep);
    });
    // The picture shows the body where this frame's physics left it, so a walk shows in the frame
    // its key was first seen; the rules above measured from where the frame began.
    const glm::vec3 eyeOnBody = world.playerBody.getPosition() + glm::vec3(0.0f, tuning::eyeHeight, 0.0f);
    placeEye(world.player, eyeOnBody);
    keepEyeOutOfRock(world.player, world.physics, eyeOnBody);
    placeArmLight(world);
    step.events.chimeHeard = updateWayfinding(world, session);
    timing.countFrame(dt);
    return step;
}

void keepEyeOutOfRock(PlayerState& player, const PhysicsEnvironment& physics, const glm::vec3& eyeOnBody) {
    // The near plane's corners lie about 0.12 m from the eye: this much rock in front of them stays unseen.
    constexpr float nearRockMargin = 0.15f;
    const glm::vec3 offset = player.eye - eyeOnBody;
    const float length = glm::length(offset);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return;
    }
    const glm::vec3 direction = offset / length;
    const float free = physics.distanceToStatic(eyeOnBody, eyeOnBody + direction * (length + nearRockMargin));
    const float allowed = std::max(0.0f, free - nearRockMargin);
    if (allowed < length) {
        player.eye = eyeOnBody + direction * allowed;
    }
}

namespace {

// The session rules start every escape at the shipped cave's spot; a generated cave has its own.
void resetToLevelStart(WorldReset reset, World& world) {
    if (reset.resetPlayer) {
        reset.playerStart = world.start;
    }
    if (reset.resetLook && world.startYaw) {
        reset.yaw = *world.startYaw;
    }
    resetWorld(reset, world.cave, world.playerBody, world.player);
}

} // namespace

void stepBeginEscape(World& world, SessionState& session, const LookSettings& look) {
    resetToLevelStart(beginEscape(session, look), world);
}

void stepTitle(World& world, SessionState& session, const InputState& input, const LookSettings& look) {
    resetToLevelStart(applyTitleRules(session, input, look), world);
}

void stepPause(World& world, SessionState& session, const InputState& input, FrameTiming& timing, double now,
               bool focusLost) {
    const bool wasPaused = session.gameState == GameState::Paused;
    applyPauseRules(session, input, focusLost);
    // Covers the frames that enter, stay in and leave the pause. With a pause from 10 s to 40 s,
    // the resuming frame sets lastFrameTime to 40, so a playing step at that same reading gets a
    // dt of 0.
    if (wasPaused || session.gameState == GameState::Paused) {
        timing.lastFrameTime = now;
    }
    if (wasPaused && session.gameState == GameState::Playing) {
        world.player.lastMouseX = -1;
        world.player.lastMouseY = -1;
    }
}

void stepEndScreen(World& world, SessionState& session, const InputState& input, const LookSettings& look) {
    resetToLevelStart(applyEndScreenRules(session, input, look), world);
}

void endFrameInput(InputState& input) {
    input.startClicked = false;
    input.quitClicked = false;
    input.backClicked = false;
    input.pausePressed = false;
    // Copied before endFrameHeldKeys can let E go, so it records what this frame's step saw.
    input.interactHeldBefore = input.interactHeld;
    endFrameHeldKeys(input);
}
