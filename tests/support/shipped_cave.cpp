/*
 * Imports the cave and entrance models on first use and keeps the resulting route problem and
 * light positions for later callers.
 */
#include "support/shipped_cave.h"

#include "world/model.h"

#include <gtest/gtest.h>

#include <string>

const ShippedCave& shippedCave() {
    static const ShippedCave shipped = [] {
        const std::string root = PELLIX_SOURCE_DIR;
        Model cave, entrance;
        std::string error;
        // Failures are recorded during the first call alone; later callers receive the stored
        // result without another load or check.
        EXPECT_TRUE(cave.load(root + "/assets/meshes/cave_system_with_door.dae", error)) << error;
        EXPECT_TRUE(entrance.load(root + "/assets/meshes/entrance_1.dae", error)) << error;
        ShippedCave loaded;
        loaded.problem = routeProblemFromModels({&cave, &entrance}, cave, tuning::playerSpawn, 0.0f);
        for (const Model* model : {&cave, &entrance}) {
            for (const PointLight& light : model->lights) {
                loaded.lights.push_back(light.position);
            }
        }
        return loaded;
    }();
    return shipped;
}
