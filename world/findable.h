#pragma once

#include <glm/glm.hpp>

#include <array>

struct SessionState;
struct World;

// The lights and glints of the two keys: names the renderer and the sound tell from the torches.
inline constexpr const char* keyGlintLightNames[2] = {"KeyGlint_1", "KeyGlint_2"};
bool isKeyGlintLight(const char* name);

// Gives each key a faint warm light and a glint of a few specks, after gatherLights; a level
// without a key gets none for it.
void addKeyGlints(World& world);

// The world points of the door and the keys, in Landmark order.
std::array<glm::vec3, 3> landmarkPositions(const World& world);

// One playing frame, once the eye is placed: the floor around the player explored, the door and
// keys in clear sight seen, and each key's glint shown while it lies there and the cue is on. A
// new run (the clock went back to its start) forgets what the last one found.
// Returns true when a key's chime was heard for the first time this run.
bool updateWayfinding(World& world, const SessionState& session);
// Which keys chime now: each not yet taken, while the cue is on.
std::array<bool, 2> chimingKeys(const World& world, const SessionState& session);
