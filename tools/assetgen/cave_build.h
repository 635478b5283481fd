#pragma once

#include "cave_field.h"
#include "cave_layout.h"
#include "scene.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

struct RoutePoint {
    std::string kind; // start, walk, key1, key2, door
    glm::vec3 floor{0.0f};
};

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
const float radius = 0.3f;
const float halfHeight = 1.4f;
const float eyeAboveFloor = 3.1f;
const float walkSpeed = 3.0f;
const float reach = 5.0f;
} // namespace player

// The seed every committed file comes from.
const std::uint32_t caveSeed = 20240611U;

CaveBuild buildCave(std::uint32_t seed, bool verbose);
