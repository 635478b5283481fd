#pragma once

#include "world/tuning.h"

#include "level/cave_field.h"
#include "level/cave_layout.h"
#include "level/level_data.h"
#include "level/scene_file.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

// The cave and everything derived from its field.
struct CaveBuild {
    CavePlan plan;
    SceneFile cave;     // rock, torches, keys, door
    SceneFile entrance; // the bricked-up portal
    std::vector<RoutePoint> route;
    std::vector<glm::vec3> floorPoints; // spread over the whole walkable floor
    Image map;
    float routeLength = 0.0f;
};

// Sizes the game gives the player.
namespace player {
const float radius = tuning::playerRadius;
const float halfHeight = tuning::playerHalfHeight;
// Floor to capsule centre, then up to the eye.
const float eyeAboveFloor = tuning::playerRadius + tuning::playerHalfHeight + tuning::eyeHeight;
const float walkSpeed = tuning::moveSpeed;
const float reach = tuning::interactionRadius;
} // namespace player

// The seed every committed file comes from.
const std::uint32_t caveSeed = 20240611U;

CaveBuild buildCave(std::uint32_t seed, bool verbose);
