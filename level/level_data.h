#pragma once

// What the cave generator hands to the game: a whole level as plain data, no GL.
// The generator and its proof fill it; the game's level loader turns it into models and colliders.

#include "level/cave_layout.h"
#include "level/scene_file.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

// Raised whenever the same seed would give a different cave, so records of a cave name the one they were made
// in.
constexpr std::uint32_t levelGeneratorVersion = 3;

// The seed of the shipped cave: its hand-drawn plan and its committed files.
constexpr std::uint32_t shippedCaveSeed = 0;

struct RoutePoint {
    std::string kind; // start, walk, key1, key2, door
    glm::vec3 floor{0.0f};
};

// Where the minimap's picture lies on the ground plan: a world point (x, z) lands at
//   u = (x - minX) / size,  v = (z - minZ) / size,  first row v = 0.
struct MapWindow {
    float minX = 0.0f;
    float minZ = 0.0f;
    float size = 1.0f;

    glm::vec2 toMap(const glm::vec2& xz) const { return (xz - glm::vec2(minX, minZ)) / size; }
    glm::vec2 toWorld(const glm::vec2& uv) const { return glm::vec2(minX, minZ) + uv * size; }
    bool contains(const glm::vec2& xz, float margin = 0.0f) const {
        return xz.x >= minX + margin && xz.y >= minZ + margin && xz.x <= minX + size - margin &&
               xz.y <= minZ + size - margin;
    }
};

// One generated cave. Every mesh of `cave` and `entrance` is solid to the player, as in the game.
struct LevelData {
    std::uint32_t seed = shippedCaveSeed; // the seed it was built from (a sub-seed after a retry)
    std::uint32_t generatorVersion = levelGeneratorVersion;
    CavePlan plan; // the ground plan, with the features the generator added to it

    // Meshes "Cave" (the rock), "Key_1", "Pedestal", "Key_2", "Door", "DoorFrame", "Torches";
    // lights "Torch_1".. and "Lamp" (beyond the door). World coordinates, v not flipped.
    SceneFile cave;
    // Mesh "Entrance" (the bricked-up way in behind the start) and lights "Torch_E1", "Torch_E2".
    SceneFile entrance;

    // Where the player's capsule centre stands when an escape begins, and the camera's yaw there
    // (degrees; 0 looks along +x, 90 along +z).
    glm::vec3 spawn{0.0f};
    float spawnYaw = 0.0f;
    // The centres the game's reach tests measure from (the mean of each mesh's triangle corners).
    glm::vec3 key1{0.0f};
    glm::vec3 key2{0.0f};
    glm::vec3 door{0.0f};

    // The minimap: 512 x 512 RGBA, transparent where there is no floor, and its window on the plan.
    Image map;
    MapWindow mapWindow;

    // The walk start -> key 1 -> key 2 -> door and its length in metres: the shipped cave's from the
    // generator's own walk grid (empty legs when it found no way), a generated cave's the proven one
    // (empty until proven). Points spread over the whole floor the player can stand on (the shipped
    // cave's, for its drop test).
    std::vector<RoutePoint> route;
    float routeLength = 0.0f;
    std::vector<glm::vec3> floorPoints;

    // Whether the route reached the door.
    bool routeComplete() const { return !route.empty() && route.back().kind == "door"; }
};

// Every triangle the player collides with (the meshes of the cave and the entrance), in one mesh.
MeshData collisionMesh(const LevelData& level);

// The seed a retry builds: attempt 0 is the seed itself; every later attempt a different, fixed
// seed derived from it, never the shipped cave's.
std::uint32_t subSeed(std::uint32_t seed, std::uint32_t attempt);
