#pragma once

#include "level/level_data.h"
#include "level/scene_file.h"

#include "world/model.h"

// The game's models of a level built straight from memory: what importing its Collada files gives
// (meshes in world space with tangents, lights with their reach, the door and key positions),
// without writing or parsing a file.
Model makeModel(const SceneFile& scene);

struct LevelModels {
    Model cave;
    Model entrance;
};
LevelModels makeLevelModels(const LevelData& level);
