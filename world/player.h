#pragma once

#include "world/input_state.h"
#include "world/tuning.h"

#include <glm/glm.hpp>

#include <cstdint>

class PlayerBody;

// The camera shake of a tremor.
struct Shake {
    float duration = 0.0f;
    float remaining = 0.0f;
    float amplitude = 0.0f;
    float frequency = 0.0f;
    glm::vec3 offset{0.0f};
};

// How the player looks around: the camera settings' part of the player.
struct LookSettings {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float sensitivity = tuning::defaultSensitivity; // degrees of turn per pixel of cursor motion
    bool invertY = false;                           // moving the cursor down looks up
};

// Everything about the player that is not in the physics body: where the eye looks, the walking
// bob and the tremor's shake. The renderer builds its view from this; nothing here draws.
struct PlayerState {
    // look (state)
    float yaw = 0.0f;
    float pitch = 0.0f;
    float sensitivity = tuning::defaultSensitivity;
    bool invertY = false;
    // results of the last turn: the eye in the world (shake included) and its axes
    glm::vec3 eye{0.0f, 0.0f, 5.0f};
    glm::vec3 front{0.0f, 0.0f, -1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    // walk (state)
    bool moving = false;
    bool onGround = false; // as the last step found it
    bool hasStood = false; // has stood on the ground since the run began
    float bobPhase = 0.0f;
    Shake shake;
    // Comfort: the share of the tremor's shake and of the lantern's sway the player wants (0 to 1).
    float shakeScale = 1.0f;
};

// What the keys ask of the body in one step.
struct PlayerCommand {
    bool forward = false;
    bool backward = false;
    bool left = false;
    bool right = false;
    bool jump = false; // Space held and its latch armed
    // A gamepad's walk stick (x right, y forward): its length up to 1 is the share of the walking
    // speed. The keys win when both are used.
    glm::vec2 stick{0.0f};
};

struct PlayerStepResult {
    bool jumped = false;
    glm::vec3 walkVelocity{0.0f}; // the velocity the walk chose, to hold through the physics steps
};

// Walking and jumping, in the manner of a movement step: reads the command and what the world says
// (onGround), writes the body's velocity, starts a jump and advances the bob. Steers with the axes of
// the previous turn. Runs without a window, so replays and tests feed it directly.
PlayerStepResult stepPlayer(PlayerState& state, const PlayerCommand& command, PlayerBody& body, bool onGround,
                            float dt);

// The same from the keys of `input`: Space jumps while its latch is armed (releasing Space arms it),
// and a jump uses the latch, so one press gives one jump.
PlayerStepResult movePlayer(PlayerState& state, InputState& input, PlayerBody& body, bool onGround, float dt);

// Turns the look by degrees (a gamepad's look stick), within the same pitch limits as the mouse.
void turnLookBy(PlayerState& state, float rightDegrees, float upDegrees);

// Notes what the ground test found this step; true when the body lands. Coming down at the start of
// a run is no landing: the body spawns a little above the floor and its first touch is no fall.
bool noteGroundContact(PlayerState& state, bool onGround);

// Turns the eye by the pointer's travel (pixels right and down, see PointerTravel), runs the shake and
// places the eye at `eyeOnBody` plus the shake.
void turnPlayer(PlayerState& state, float travelRight, float travelDown, const glm::vec3& eyeOnBody,
                float dt);

// The eye at `eyeOnBody` plus the current shake, the look kept.
void placeEye(PlayerState& state, const glm::vec3& eyeOnBody);

// Yaw, pitch, sensitivity and inverted look; a value that is not finite is ignored (it would poison
// every later view). No clamping here: the next turn clamps the pitch.
void applyLook(PlayerState& state, const LookSettings& look);
void setYaw(PlayerState& state, float degrees);
void setPitch(PlayerState& state, float degrees);
void setSensitivity(PlayerState& state, float degreesPerPixel);

// A running shake restarts.
void startShake(PlayerState& state, float duration, float amplitude, float frequency);
// The tremor's shake, with the tuned numbers.
void startTremor(PlayerState& state);
void stopShake(PlayerState& state);
inline bool isShakeOver(const PlayerState& state) {
    return state.shake.remaining <= 0.0f;
}

// The point the door and key tests measure from: the eye plus its shake offset.
glm::vec3 interactionPoint(const PlayerState& state);
// World to eye.
glm::mat4 viewMatrix(const PlayerState& state);
