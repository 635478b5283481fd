#pragma once

#include "level/cave_field.h"

#include "world/tuning.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

// Sizes the game gives the player.
namespace player {
const float radius = tuning::playerRadius;
const float halfHeight = tuning::playerHalfHeight;
// Floor to capsule centre, then up to the eye.
const float eyeAboveFloor = tuning::playerRadius + tuning::playerHalfHeight + tuning::eyeHeight;
const float walkSpeed = tuning::moveSpeed;
const float reach = tuning::interactionRadius;
} // namespace player

// The walkable floor on a fine ground-plan grid.
struct WalkGrid {
    glm::vec2 origin{0.0f};
    float cell = 0.25f;
    int nx = 0, nz = 0;
    std::vector<float> floorY;
    // Free radius around the standing player's axis (any value above routeClearance where it is more);
    // negative: no floor.
    std::vector<float> clearance;
    std::vector<unsigned char> routeOk;

    std::size_t index(int x, int z) const { return static_cast<std::size_t>(z) * nx + x; }
    glm::vec2 centre(int x, int z) const {
        return origin + cell * glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(z) + 0.5f);
    }
    bool cellOf(const glm::vec2& p, int& x, int& z) const {
        x = static_cast<int>(std::floor((p.x - origin.x) / cell));
        z = static_cast<int>(std::floor((p.y - origin.y) / cell));
        return x >= 0 && z >= 0 && x < nx && z < nz;
    }
    bool walkable(const glm::vec2& p) const {
        int x = 0, z = 0;
        return cellOf(p, x, z) && routeOk[index(x, z)];
    }
};

// A route keeps this far from the walls; the player's capsule needs the second.
constexpr float routeClearance = 1.0f;
constexpr float capsuleClearance = 0.4f;

// Samples the floor under every cell, its clearance and whether a route may cross it.
WalkGrid measureFloor(const CaveField& field);

// Shortest walk over the route-worthy cells from a point until the eye is within reach of the target;
// empty when there is none.
std::vector<glm::vec2> findPath(const WalkGrid& grid, const glm::vec2& from, const glm::vec3& target,
                                float reach);

// Straightens a grid path into a few waypoints joined by clear straight lines.
std::vector<glm::vec2> straighten(const WalkGrid& grid, const std::vector<glm::vec2>& path);
