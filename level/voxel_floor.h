#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

// How the proof voxelises a level: cells of 0.2 x 0.1 m, the player's headroom, step and slope, and
// the walls pushed back by the capsule's radius.
struct VoxelFloorSettings {
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    float headroom = 3.6f;
    float stepHeight = 0.2f;
    float maxSlopeDegrees = 35.0f;
    float wallClearance = 0.3f;
};

// The floor a player can stand on, as plain data: one span per patch of walkable floor in a column
// of the grid, with its four neighbours (left, up, right, down as Recast orders them) where a player
// can step across. Built by Recast; nothing of Recast's own types leaves walk_grid.cpp.
struct VoxelFloor {
    static constexpr std::int32_t none = -1;

    int width = 0; // columns along x
    int depth = 0; // columns along z
    float cellSize = 0.2f;
    glm::vec3 origin{0.0f}; // the corner of column (0, 0) at the lowest floor height

    // Per column: its first span and how many it has.
    std::vector<std::uint32_t> columnFirst;
    std::vector<std::uint8_t> columnCount;
    // Per span: its column, the world height of its floor and its walkable neighbours.
    std::vector<std::int32_t> spanColumn;
    std::vector<float> floorHeight;
    std::vector<std::int32_t> neighbours; // four per span, `none` where the way is closed

    std::size_t spanCount() const { return floorHeight.size(); }
    int columnX(std::int32_t span) const { return spanColumn[span] % width; }
    int columnZ(std::int32_t span) const { return spanColumn[span] / width; }
    std::int32_t neighbour(std::int32_t span, int direction) const {
        return neighbours[span * 4 + direction];
    }
    // The middle of the span's floor in the world.
    glm::vec3 floorPoint(std::int32_t span) const;
    // The walkable span whose floor is closest under `point` (at most `maxDrop` below it, a little
    // above allowed), searching columns up to `radius` metres away; `none` when there is none.
    std::int32_t findSpan(const glm::vec3& point, float maxDrop, float radius) const;
};

// Voxelises the triangles (three indices each) into walkable floor. False with the reason when there
// is nothing to voxelise or Recast refuses it.
bool buildVoxelFloor(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices,
                     const VoxelFloorSettings& settings, VoxelFloor& grid, std::string& error);
