#pragma once

#include "app/input.h"
#include "app/settings.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <iosfwd>

class Camera;
class Model;
class PlayerBody;

enum class GameState : std::int32_t { Title = 0, Playing = 1, Won = 2, Lost = 3, Quit = 4 };

struct SessionState {
    GameState gameState = GameState::Title;
    float timeLimit = 180.0f;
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

// The rules of one escape attempt. Plain functions over the records, no GL and no window: the frames
// call them at fixed points and do the drawing themselves.

constexpr float sessionTimeLimit = 180.0f;
constexpr float tremorInterval = 20.0f;
constexpr float tremorDuration = 2.0f;
constexpr float tremorAmplitude = 0.4f;
constexpr float tremorFrequency = 40.0f;
// A long stall (a screen, a dragged window) never counts as more than this much play.
constexpr float maxFrameTime = 0.25f;

extern const char* const timeUpMessage;

// Where the player's body stands when an escape begins.
inline const glm::vec3 playerStartPosition{0.0f, 2.0f, 0.0f};

float remainingTime(const SessionState& session);

// The time of one playing frame from the clock value `now`: the true clock is kept in lastFrameTime,
// only the returned step is clamped to maxFrameTime.
float clampedFrameTime(float& lastFrameTime, float now);

// What the world has to do so that a new escape starts fresh: the rules fill it in, the title frame
// hands it to resetWorld together with the cave, the player's body and the camera.
struct WorldReset {
    bool restoreKeys = false; // both keys back in place and drawn again
    bool resetPlayer = false; // body at playerStart with no velocity
    glm::vec3 playerStart{0.0f};
    bool resetCamera = false; // yaw and pitch as below, no shake, no cursor history
    float cameraYaw = 0.0f;
    float cameraPitch = 0.0f;
};

// Title frame: Start (tested first) begins a new escape with every session value reset; Quit asks
// for the window to close.
WorldReset applyTitleRules(SessionState& session, const InputState& input,
                           const CameraSettings& cameraSettings);
void resetWorld(const WorldReset& reset, Model& cave, PlayerBody& body, Camera& camera);

// Won and lost frames: the button leads back to the title.
void applyEndScreenRules(SessionState& session, const InputState& input);

// Clock and tremor of a playing frame (dt already clamped). Starts a tremor on the camera every
// tremorInterval seconds of play and loses the session, writing timeUpMessage to `log`, when the time
// is up. The frame still runs to its end. Returns true in the frame the time ran out.
bool advanceSessionClock(SessionState& session, float dt, Camera& camera, std::ostream& log);
// The same, writing to standard output.
bool advanceSessionClock(SessionState& session, float dt, Camera& camera);

// Door and keys, right after the player controller. Holding E at the door with both keys wins; a key
// needs a fresh press of E. The near flags are those stored by the previous playing frame.
void applyInteractionRules(SessionState& session, const InputState& input);

enum class ProximityTarget { Door, Key1, Key2 };

// Tests the player's reach to the door, then each key. When a test answers true the prompts are drawn
// first (they still see the previous value of that flag), then the answer is stored for the rules of
// the next frame. isNear(ProximityTarget) -> bool, drawPrompts() -> void.
template <class IsNear, class DrawPrompts>
void storeProximity(SessionState& session, IsNear&& isNear, DrawPrompts&& drawPrompts) {
    const ProximityTarget targets[] = {ProximityTarget::Door, ProximityTarget::Key1, ProximityTarget::Key2};
    bool* const flags[] = {&session.nearDoor, &session.nearKey1, &session.nearKey2};
    for (int i = 0; i < 3; ++i) {
        const bool near = isNear(targets[i]);
        if (near) {
            drawPrompts();
        }
        *flags[i] = near;
    }
}

// Taken keys are no longer drawn in the cave.
void hideCollectedKeys(const SessionState& session, Model& cave);
