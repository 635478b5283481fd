/*
 * Moves a SessionState from Title through Playing to Won or Lost and back, and carries the effects
 * to the cave, body and camera. The clock and the interaction rules both set gameState without
 * looking at it, so when time runs out at the open door, the one called last decides.
 */
#include "app/session.h"

#include "render/camera.h"
#include "world/model.h"
#include "world/player_body.h"

#include <algorithm>
#include <iostream>
#include <ostream>

const char* const timeUpMessage = "::: Time's up! The cave has collapsed... poor Tobolt :::";

float remainingTime(const SessionState& session) {
    return session.timeLimit - session.elapsedTime;
}

float clampedFrameTime(float& lastFrameTime, float now) {
    const float dt = now - lastFrameTime;
    lastFrameTime = now;
    // From 10.0 to 12.0 this returns 0.25, and the next frame counts from 12.0, so the other 1.75
    // seconds are never made up.
    return std::min(maxFrameTime, dt);
}

WorldReset applyTitleRules(SessionState& session, const InputState& input,
                           const CameraSettings& cameraSettings) {
    WorldReset reset;
    if (input.startClicked) {
        // A new escape owes nothing to the last one: keys, flags, tremor and the player all start over.
        session = SessionState{};
        session.timeLimit = sessionTimeLimit;
        session.gameState = GameState::Playing;
        reset.restoreKeys = true;
        reset.resetPlayer = true;
        reset.playerStart = playerStartPosition;
        reset.resetCamera = true;
        reset.cameraYaw = cameraSettings.yaw;
        reset.cameraPitch = cameraSettings.pitch;
    }
    // Tested last, so Quit wins when both were clicked; the returned reset still asks for
    // everything.
    if (input.quitClicked) {
        session.gameState = GameState::Quit;
    }
    return reset;
}

void resetWorld(const WorldReset& reset, Model& cave, PlayerBody& body, Camera& camera) {
    if (reset.restoreKeys) {
        cave.restoreKeys();
    }
    if (reset.resetPlayer && body.valid()) {
        body.resetTo(reset.playerStart);
    }
    if (reset.resetCamera) {
        camera.setYaw(reset.cameraYaw);
        camera.setPitch(reset.cameraPitch);
        // The new session starts with tremorActive false, so a shake left from the last escape
        // must not run on.
        camera.stopShake();
        // Cursor travel on the title screen must not turn the fresh view.
        camera.forgetCursor();
        camera.setMoving(false);
    }
}

void applyEndScreenRules(SessionState& session, const InputState& input) {
    if ((session.gameState == GameState::Won || session.gameState == GameState::Lost) && input.backClicked) {
        session.gameState = GameState::Title;
    }
}

bool advanceSessionClock(SessionState& session, float dt, Camera& camera, std::ostream& log) {
    session.tremorTimer += dt;
    if (session.tremorTimer >= tremorInterval && !session.tremorActive) {
        camera.startShake(tremorDuration, tremorAmplitude, tremorFrequency);
        session.tremorActive = true;
        // Restarts as the tremor begins and counts on through its 2 seconds, so tremors start
        // about 20 seconds apart, not 22.
        session.tremorTimer = 0.0f;
    }
    if (camera.isShakeOver()) {
        session.tremorActive = false;
    }

    // The step is added whole, so remainingTime can end below zero: 179.9 plus 0.25 leaves -0.15.
    session.elapsedTime += dt;
    if (session.elapsedTime >= session.timeLimit) {
        log << timeUpMessage << std::endl;
        session.gameState = GameState::Lost;
        return true;
    }
    return false;
}

bool advanceSessionClock(SessionState& session, float dt, Camera& camera) {
    return advanceSessionClock(session, dt, camera, std::cout);
}

void applyInteractionRules(SessionState& session, const InputState& input) {
    if (!input.interactHeld) {
        return;
    }
    // Holding E is enough at the door.
    if (session.nearDoor && session.key1Collected && session.key2Collected) {
        session.gameState = GameState::Won;
    }
    // A key needs E to have gone down since the previous frame.
    if (input.interactHeldBefore) {
        return;
    }
    // Comes after the door test, so the second key can win at the earliest on the next call. One
    // press takes both keys when both are near.
    if (session.nearKey1 && !session.key1Collected) {
        session.key1Collected = true;
        session.keyCount += 1;
    }
    if (session.nearKey2 && !session.key2Collected) {
        session.key2Collected = true;
        session.keyCount += 1;
    }
}

// Goes by the flags, not by the moment of taking, so each call tells the cave again.
void hideCollectedKeys(const SessionState& session, Model& cave) {
    if (session.key1Collected) {
        cave.collectKey1();
    }
    if (session.key2Collected) {
        cave.collectKey2();
    }
}
