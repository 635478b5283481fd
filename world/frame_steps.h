#pragma once

#include "world/frame_timing.h"
#include "world/session.h"

#include <array>
#include <cstddef>
#include <iosfwd>

struct World;
struct PlayerState;
class PhysicsEnvironment;

// What happened in a playing step, each true in the one frame it happens; the sound hears these.
struct WorldEvents {
    bool tremorStarted = false;
    bool keyTaken = false;
    bool doorOpened = false; // the escape succeeded
    bool doorKnock = false;  // a fresh press of E at the door with too few keys
    bool jumped = false;
    bool landed = false;     // on the ground again after being in the air
    bool chimeHeard = false; // a key's chime came within hearing for the first time this run
};

// What a playing step leaves for the drawing (and the sound) of the same frame.
struct PlayingStep {
    float dt = 0.0f;
    WorldEvents events;
    // The prompts are shown one frame late: each proximity test that answered true noted the session
    // as it stood before its answer was stored, and the prompts are drawn from those.
    std::array<SessionState, 3> promptSessions{};
    std::size_t promptCount = 0;
};

// One playing frame of the world, everything that changes state, in this order: the clock, the tremor
// and the time limit; the player's move and jump; the door and key rules; the eye turned by the cursor
// (input.cursorX/Y) and placed on the body; the flames; the proximity tests; the taken keys hidden;
// the physics in fixed steps, with the walk the player chose held for each; then the eye and the
// lantern's light placed on the moved body. `now` is the game clock. The picture is drawn afterwards
// from there, so a key pressed in this frame's events moves this frame's picture.
PlayingStep stepPlaying(World& world, SessionState& session, InputState& input, FrameTiming& timing,
                        double now, std::ostream& log);

// A tremor's shake moves the eye off the body, but never into rock: the eye the picture is drawn from
// is pulled back along the shake to stay a near plane's margin short of any static mesh. The rules
// keep measuring from the shaken eye as they always have.
void keepEyeOutOfRock(PlayerState& player, const PhysicsEnvironment& physics, const glm::vec3& eyeOnBody);

// A fresh escape begins now, the world put back for it: what Start does, for a demo's run.
void stepBeginEscape(World& world, SessionState& session, const LookSettings& look);
// Title: Start puts the world back for a fresh escape; Quit asks to close.
void stepTitle(World& world, SessionState& session, const InputState& input, const LookSettings& look);
// Before a playing or paused frame: P, Resume, Menu and a lost focus switch between play, pause and
// the title. While paused, and on the frame play resumes, the clock is held at `now`, so the paused
// time never reaches the run, and the cursor history is dropped, so the released cursor's travel
// does not turn the view.
void stepPause(World& world, SessionState& session, const InputState& input, FrameTiming& timing, double now,
               bool focusLost);

// Won and lost: Retry puts the world back for a fresh escape; Menu leads back to the title.
void stepEndScreen(World& world, SessionState& session, const InputState& input, const LookSettings& look);

// After every frame, whatever its state: a click is seen by exactly the frame whose events reported
// it, E's state is kept for the fresh-press rule of the next frame, and a key tapped within the frame
// is let go now that a step has seen it.
void endFrameInput(InputState& input);
