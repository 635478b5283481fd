#pragma once

#include "level/cave_field.h"
#include "level/level_data.h"
#include "level/scene_file.h"

// The minimap: the floor seen from above in parchment, darker where it lies deeper, with inked walls;
// transparent where there is no floor. 512 x 512, first row at the window's minZ.
Image drawMap(const CaveField& field, const MapWindow& window);
constexpr int mapPixels = 512;
