#pragma once

// The one mapping between the cave's ground plan and the minimap picture
// ("assets/textures/cave_map_flipped.dds"): a world point (x, z) lands on the map at
//   u = (x - minX) / size,  v = (z - minZ) / size,
// and the picture's first row is v = 0. The asset tool draws the map with these numbers and the
// hudMap shaders hold the same ones (a test keeps them equal).
namespace caveMap {
constexpr float minX = -24.5f;
constexpr float minZ = -76.0f;
constexpr float size = 172.0f;
} // namespace caveMap
