#pragma once

#include "world/input_state.h"
#include "world/tuning.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <iosfwd>

class Model;
class PlayerBody;
struct LookSettings;
struct PlayerState;

enum class GameState : std::int32_t { Title = 0, Playing = 1, Won = 2, Lost = 3, Quit = 4, Paused = 5 };

struct SessionState {
    GameState gameState = GameState::Title;
    float timeLimit = tuning::sessionTimeLimit;
    float elapsedTime = 0.0f;
    std::int32_t keyCount = 0;
    bool key1Collected = false;
    bool key2Collected = false;
    bool nearDoor = false;
    bool nearKey1 = false;
    bool nearKey2 = false;
    float tremorTimer = 0.0f;
    bool tremorActive = false;
};

// The rules of one escape attempt. Plain functions over the records, no GL and no window: the world's
// steps call them at fixed points.

extern const char* const timeUpMessage;

float remainingTime(const SessionState& session);

// What the world has to do so that a new escape starts fresh: the rules fill it in, the title step
// hands it to resetWorld together with the cave, the player's body and the player.
struct WorldReset {
    bool restoreKeys = false; // both keys back in place and drawn again
    bool resetPlayer = false; // body at playerStart with no velocity
    glm::vec3 playerStart{0.0f};
    bool resetLook = false; // yaw and pitch as below, no shake, no cursor history
    float yaw = 0.0f;
    float pitch = 0.0f;
};

// A new escape with every session value reset, whatever the state (Start, and the demos, which
// start their runs themselves). `look` gives the yaw and pitch it starts with.
WorldReset beginEscape(SessionState& session, const LookSettings& look);
// Title: Start (tested first) begins a new escape with every session value reset; Quit asks for the
// window to close. `look` gives the yaw and pitch a new escape starts with.
WorldReset applyTitleRules(SessionState& session, const InputState& input, const LookSettings& look);
void resetWorld(const WorldReset& reset, Model& cave, PlayerBody& body, PlayerState& player);

// Won and lost screens: Retry (startClicked) begins a new escape at once, as Start does; Menu leads
// back to the title.
WorldReset applyEndScreenRules(SessionState& session, const InputState& input, const LookSettings& look);

// P pauses a run; while paused, P or Resume goes back to it and Menu to the title. Losing the
// window's focus pauses too (`focusLost`). Returns true when the state changed.
bool applyPauseRules(SessionState& session, const InputState& input, bool focusLost);

// Clock and tremor of a playing frame (dt already clamped). Starts a tremor on the player every
// tremorInterval seconds of play and loses the session, writing timeUpMessage to `log`, when the time
// is up. The frame still runs to its end. Returns true in the frame the time ran out.
bool advanceSessionClock(SessionState& session, float dt, PlayerState& player, std::ostream& log);

// Door and keys, right after the player's move. Holding E at the door with both keys wins; a key
// needs a fresh press of E. The near flags are those stored by the previous playing frame.
void applyInteractionRules(SessionState& session, const InputState& input);

enum class ProximityTarget { Door, Key1, Key2 };

// Tests the player's reach to the door, then each key. When a test answers true the prompts are noted
// first (they still see the previous value of that flag), then the answer is stored for the rules of
// the next frame. isNear(ProximityTarget) -> bool, notePrompts() -> void.
template <class IsNear, class NotePrompts>
void storeProximity(SessionState& session, IsNear&& isNear, NotePrompts&& notePrompts) {
    const ProximityTarget targets[] = {ProximityTarget::Door, ProximityTarget::Key1, ProximityTarget::Key2};
    bool* const flags[] = {&session.nearDoor, &session.nearKey1, &session.nearKey2};
    for (int i = 0; i < 3; ++i) {
        const bool near = isNear(targets[i]);
        if (near) {
            notePrompts();
        }
        *flags[i] = near;
    }
}

// Taken keys are no longer drawn in the cave.
void hideCollectedKeys(const SessionState& session, Model& cave);
