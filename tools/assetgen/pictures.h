#pragma once

#include "level/scene_file.h"

#include <cstdint>

// The game's small textures, painted from code. Every picture is drawn with v = row / height going
// up the picture, the way the game samples it (the first row in the file is v = 0).
Image paintBrick(std::uint32_t seed);
Image paintBrickNormals(std::uint32_t seed);
Image paintFlatNormal();
Image paintWood(std::uint32_t seed);
Image paintCrate(std::uint32_t seed);
Image paintKey(int design);
Image paintLamp();
Image paintTiles(std::uint32_t seed);
Image paintToboltColours(std::uint32_t seed);

// Brick courses of the picture, shared by the colour and the normal map.
namespace brickPattern {
const int courses = 8; // rows of bricks per picture
const int bricksPerCourse = 4;
} // namespace brickPattern
