#pragma once

#include "world/frame_steps.h"
#include "world/session.h"

#include <array>
#include <cstddef>

// What the game tells the player in a run, besides the HUD and the prompts: the hint of the first
// seconds, short messages when something happens and, with captions on, the sound cues that carry
// meaning written out. Pure timing over the session and the step's events: no GL, no window.

// The first seconds of a run: what to do and the main keys, fading out.
inline constexpr const char* runHintGoal = "Find two keys, then the door";
inline constexpr const char* runHintKeys = "E picks up - M map - Tab full map - P pause";
constexpr float hintSeconds = 7.0f; // shown from the start of the run ...
constexpr float hintFade = 1.5f;    // ... its last seconds fading out
// How visible the hint is at this point of the run, 0 .. 1.
float hintOpacity(const SessionState& session);

inline constexpr const char* keyOneMessage = "Key 1 of 2";
inline constexpr const char* keyTwoMessage = "Key 2 of 2";
inline constexpr const char* oneKeyMissingMessage = "The door is locked: one key is missing";
inline constexpr const char* twoKeysMissingMessage = "The door is locked: two keys are missing";
inline constexpr const char* tremorMessage = "The cave shakes!";
// The message comes this long before the tremor's shake and rumble.
constexpr float tremorWarning = 1.0f;

// Captions of the sound cues, for players without sound.
inline constexpr const char* rumbleCaption = "[A deep rumble]";
inline constexpr const char* knockCaption = "[Knock - the door holds]";
inline constexpr const char* chimeCaption = "[A key chimes]";
inline constexpr const char* faintChimeCaption = "[A faint chime - a key is near]";

class RunMessages {
public:
    static constexpr std::size_t capacity = 3; // shown at once; a new one pushes the oldest out
    static constexpr float lifetime = 3.5f;    // seconds a message stays ...
    static constexpr float fade = 0.75f;       // ... its last ones fading out

    // One playing frame, after its step: what happened adds messages, the rest age by dt. A new run
    // (the clock went back) starts with none. Returns how many were added (newest last).
    std::size_t notePlayingFrame(const SessionState& session, const WorldEvents& events, float dt,
                                 bool captions);
    void clear();

    std::size_t count() const { return used; }
    // Oldest first.
    const char* text(std::size_t i) const { return slots[i].text; }
    float opacity(std::size_t i) const;

private:
    struct Slot {
        const char* text = nullptr;
        float age = 0.0f;
    };
    void add(const char* text);

    std::array<Slot, capacity> slots{};
    std::size_t used = 0;
    float lastElapsed = -1.0f;
};
