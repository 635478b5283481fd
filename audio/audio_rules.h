#pragma once

#include "audio/audio_settings.h"

#include <glm/vec3.hpp>

#include <cstddef>

// The sound module's decisions as plain functions: no device, no files, so they are tested alone.

// A foot comes down at the bottom of the vertical walking bob, sin(phase) = -1.
constexpr float footstepPhase = 4.712389f; // 3 pi / 2

// True when the bob went from `previousPhase` to `phase` (both in [0, 2 pi), the phase wraps)
// through a footfall while walking on the ground.
bool footstepFalls(float previousPhase, float phase, bool moving, bool onGround);

enum class SoundGroup { Effects, Ambience };

// The gain of a group: the master volume times the group's, each clamped to 0..1.
float groupGain(const AudioSettings& settings, SoundGroup group);

// The last seconds: the heartbeat starts at this much time left.
constexpr float heartbeatStart = 10.0f;
// Seconds from one heartbeat to the next; 0 while there is none (more time left, or none at all).
float heartbeatInterval(float timeLeft);

// The tremor's loudness: the cave sounds more dangerous as the time runs down.
float tremorGain(float timeLeft, float timeLimit);

// Torch sources are paused beyond this distance; their loudness falls to nothing there.
constexpr float torchHearingDistance = 24.0f;

// Writes to `chosen` the indices of the torches that get a source, nearest first: only those
// within `hearingDistance` of the listener, at most `capacity`. Returns how many were written.
std::size_t chooseAudibleTorches(const glm::vec3& listener, const glm::vec3* torches, std::size_t torchCount,
                                 float hearingDistance, std::size_t* chosen, std::size_t capacity);
