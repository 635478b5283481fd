/*
 * Fills a world with a playable level, taken from model files at fixed paths or from generated
 * data in memory, and gives up at the first thing that makes it unplayable. The caller's `failure`
 * string also steers the flow: path lookups write into it, and loadLevel tests it for emptiness
 * between stages, so it has to arrive empty. Solids reach the physics before the floor is looked
 * for, and lights and glints come last, on a level that passed the checks.
 */
#include "app/level_loader.h"

#include "app/game.h"
#include "level/level_model.h"
#include "world/child_import.h"
#include "world/findable.h"
#include "world/printable_text.h"
#include "world/tuning.h"
#include "world/world.h"

#include <iostream>

namespace {

// How far below the start point the level's floor may lie.
constexpr float levelFloorSearchDepth = 50.0f;

const char* const caveMeshPath = "../../../assets/meshes/cave_system_with_door.dae";
const char* const characterMeshPath = "../../../assets/meshes/tobolt.dae";
const char* const entranceMeshPath = "../../../assets/meshes/entrance_1.dae";

// Without a child import the model reads its file itself, on the calling thread.
bool importModel(ChildImport* import, Model& model, const std::string& path, std::string& error) {
    return import ? import->load(path, model, error) : model.load(path, error);
}

// The character and the entrance: the game goes on without them, but not past a file found twice
// (`problem` holds the lines to stop on).
void loadScenery(ChildImport* import, Model& model, const char* fixedPath, std::string& problem) {
    // A file found twice is reported through `problem`; the path that comes back is then not used.
    const std::string path = resolveFixedAssetPath(fixedPath, problem);
    if (!problem.empty()) {
        return;
    }
    // Kept apart from `problem`, so a model that fails to load costs one printed line and not the
    // level.
    std::string error;
    if (!importModel(import, model, path, error)) {
        std::cout << "Could not load '" << path << "': " << printableText(error) << ". Going on without it."
                  << std::endl;
    }
}

} // namespace

std::vector<std::string> levelFilePaths(bool shippedCave) {
    std::vector<std::string> paths;
    for (const char* fixedPath : {caveMeshPath, characterMeshPath, entranceMeshPath}) {
        // Compares pointers, not text, which is enough because the loop copies the constants
        // themselves. With `shippedCave` false the result holds one path, otherwise three.
        if (shippedCave || fixedPath == characterMeshPath) {
            std::string foundTwice; // loadLevel says so when it looks the file up again
            paths.push_back(resolveFixedAssetPath(fixedPath, foundTwice));
        }
    }
    return paths;
}

bool loadLevel(World& world, ChildImport* import, std::string& failure, const LevelData* generated,
               CookedColliders* colliders) {
    // Worked out once, before the colliders are moved from: the entrance step below asks again and
    // must get the same answer.
    const bool cooked = generated && colliders && !colliders->empty();
    // For a generated cave this is wording for the failure lines, never a file to open.
    const std::string cavePath = generated ? "the cave of seed " + std::to_string(generated->seed)
                                           : resolveFixedAssetPath(caveMeshPath, failure);
    if (!failure.empty()) {
        return false;
    }
    std::string error;
    if (generated) {
        LevelModels models = makeLevelModels(*generated);
        world.cave = std::move(models.cave);
        world.entrance = std::move(models.entrance);
        world.start = generated->spawn;
        world.startYaw = generated->spawnYaw;
        world.playerBody.resetTo(world.start);
    } else if (!importModel(import, world.cave, cavePath, error)) {
        failure = levelLoadFailure(cavePath, error);
        return false;
    }
    if (cooked) {
        // The rock, the props and the entrance, as the proof walked them.
        world.physics.addCooked(std::move(*colliders));
    } else if (!world.physics.addStaticModel(world.cave)) {
        failure = PhysicsEnvironment::cookFailureMessage;
        return false;
    }
    const std::string missing = missingLevelNodes(world.cave);
    if (!missing.empty()) {
        failure = levelLoadFailure(cavePath, "it has no node named " + missing);
        return false;
    }
    // A cave switched in mid-game brings the character the game already holds.
    if (world.character.meshes.empty()) {
        loadScenery(import, world.character, characterMeshPath, failure);
    }
    // A generated cave got its entrance from makeLevelModels above.
    if (!generated && failure.empty()) {
        loadScenery(import, world.entrance, entranceMeshPath, failure);
    }
    if (!failure.empty()) {
        return false;
    }
    // Cooked colliders already contain the entrance; adding it here would put it in twice.
    if (!cooked && !world.physics.addStaticModel(world.entrance)) {
        failure = PhysicsEnvironment::cookFailureMessage;
        return false;
    }
    // Has to follow the colliders, since the query can find just what the physics holds. A floor
    // 30 units below the start passes, one 60 below does not.
    if (!world.physics.hasFloorBelow(world.start, levelFloorSearchDepth)) {
        failure = levelLoadFailure(cavePath, "there is no floor under the start point");
        return false;
    }
    gatherLights(world);
    addKeyGlints(world);
    return true;
}
