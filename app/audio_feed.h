#pragma once

#include "audio/audio_frame.h"
#include "world/frame_steps.h"

#include <glm/glm.hpp>

#include <vector>

struct World;

// What the sound hears of a frame: the screen the frame ends on, the player's ears and lantern, the
// clock, and the world's events of a playing step (none on the other screens). The keys are heard
// once the level has arrived: before that the title reads only the player, its own.
AudioFrame audioFrame(GameState state, const World& world, const SessionState& session,
                      const WorldEvents& events, float dt, bool buttonClicked, bool caveLoaded = true);

// The torches of the level: every light but the lamps and the lantern in the player's hand.
std::vector<glm::vec3> torchPositions(const World& world);
