/*
 * Moves an escape between title, play, pause, win and loss by rewriting the caller's SessionState.
 * Starting a run touches only that record: the changes owed to the cave, the body and the player
 * go back to the caller as a WorldReset, which resetWorld carries out. During play the clock
 * drives tremors and the loss, while the interaction rules turn the stored near flags and E into
 * keys or a win.
 */
#include "world/session.h"

#include "world/model.h"
#include "world/player.h"
#include "world/player_body.h"

#include <ostream>

const char* const timeUpMessage = "::: Time's up! The cave has collapsed... poor Tobolt :::";

// Can dip below zero on the losing frame: 179.9 s played plus a frame of 0.25 s leaves about
// -0.15.
float remainingTime(const SessionState& session) {
    return session.timeLimit - session.elapsedTime;
}

WorldReset beginEscape(SessionState& session, const LookSettings& look) {
    // A new escape owes nothing to the last one: keys, flags, tremor and the player all start over.
    session = SessionState{};
    // Must follow the assignment above, which puts the state back to Title.
    session.gameState = GameState::Playing;
    WorldReset reset;
    reset.restoreKeys = true;
    reset.resetPlayer = true;
    reset.playerStart = tuning::playerSpawn;
    reset.resetLook = true;
    reset.yaw = look.yaw;
    reset.pitch = look.pitch;
    return reset;
}

WorldReset applyTitleRules(SessionState& session, const InputState& input, const LookSettings& look) {
    WorldReset reset;
    if (input.startClicked) {
        reset = beginEscape(session, look);
    }
    // Tested after Start without an else, so when both are clicked in one frame Quit replaces
    // Playing.
    if (input.quitClicked) {
        session.gameState = GameState::Quit;
    }
    return reset;
}

// Each group acts on its own flag, so the empty WorldReset the rules return when no run begins
// changes nothing here.
void resetWorld(const WorldReset& reset, Model& cave, PlayerBody& body, PlayerState& player) {
    if (reset.restoreKeys) {
        cave.restoreKeys();
    }
    if (reset.resetPlayer) {
        if (body.valid()) {
            body.resetTo(reset.playerStart);
        }
        // The new run's first touch of the floor is no landing.
        player.onGround = false;
        player.hasStood = false;
    }
    if (reset.resetLook) {
        setYaw(player, reset.yaw);
        setPitch(player, reset.pitch);
        stopShake(player);
        player.moving = false;
    }
}

WorldReset applyEndScreenRules(SessionState& session, const InputState& input, const LookSettings& look) {
    if (session.gameState != GameState::Won && session.gameState != GameState::Lost) {
        return {};
    }
    if (input.startClicked) {
        return beginEscape(session, look);
    }
    if (input.backClicked) {
        session.gameState = GameState::Title;
    }
    return {};
}

bool applyPauseRules(SessionState& session, const InputState& input, bool focusLost) {
    switch (session.gameState) {
    case GameState::Playing:
        if (input.pausePressed || focusLost) {
            session.gameState = GameState::Paused;
            return true;
        }
        break;
    case GameState::Paused:
        // Menu is tested first and so beats a resume asked for in the same frame.
        if (input.backClicked) {
            session.gameState = GameState::Title;
            return true;
        }
        if (input.pausePressed || input.startClicked) {
            session.gameState = GameState::Playing;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

bool advanceSessionClock(SessionState& session, float dt, PlayerState& player, std::ostream& log) {
    session.tremorTimer += dt;
    if (session.tremorTimer >= tuning::tremorInterval && !session.tremorActive) {
        startTremor(player);
        session.tremorActive = true;
        // Counting again from the tremor's start spaces tremors start to start; the overshoot is
        // dropped, so 20.1 s also goes back to 0.
        session.tremorTimer = 0.0f;
    }
    if (isShakeOver(player)) {
        session.tremorActive = false;
    }

    session.elapsedTime += dt;
    if (session.elapsedTime >= session.timeLimit) {
        log << timeUpMessage << std::endl;
        session.gameState = GameState::Lost;
        return true;
    }
    return false;
}

void applyInteractionRules(SessionState& session, const InputState& input) {
    if (!input.interactHeld) {
        return;
    }
    // Holding E is enough at the door.
    if (session.nearDoor && session.key1Collected && session.key2Collected) {
        session.gameState = GameState::Won;
    }
    // A key needs E to have gone down in this frame.
    if (!pressedThisFrame(input, HeldKey::Interact)) {
        return;
    }
    // The keys come after the door test, so a second key taken here can win no earlier than the
    // next call. The collected flag guards the count: each key adds one at most.
    if (session.nearKey1 && !session.key1Collected) {
        session.key1Collected = true;
        session.keyCount += 1;
    }
    if (session.nearKey2 && !session.key2Collected) {
        session.key2Collected = true;
        session.keyCount += 1;
    }
}

// Only hides: a new run brings the keys back through restoreKeys in resetWorld.
void hideCollectedKeys(const SessionState& session, Model& cave) {
    if (session.key1Collected) {
        cave.collectKey1();
    }
    if (session.key2Collected) {
        cave.collectKey2();
    }
}
