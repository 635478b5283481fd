#pragma once

#include "world/tuning.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct aiScene;

struct PointLight {
    glm::vec3 color{0.0f};
    glm::vec3 position{0.0f};
    glm::vec3 attenuation{0.0f};
    std::string name;
};

// One mesh of a level model, in world space, as plain data. The renderer uploads it; the physics
// builds a collider from it.
struct ModelMesh {
    std::string name;
    std::int32_t indexCount = 0;
    glm::mat4 modelMatrix{1.0f};
    glm::vec3 centroid{0.0f};
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::vector<glm::vec3> tangents;

    // Meshes whose node name begins with "Arm" hang in the player's hand, not in the world.
    bool followsArm() const { return name.rfind("Arm", 0) == 0; }
};

// An imported Collada scene: its meshes, lights, and where the door and the keys are. No GL: the
// world keeps it, the renderer draws it.
// A field added here must also travel from the importing child (world/child_import.cpp).
class Model {
public:
    Model() = default;

    // Imports the file with the game's post-processing (tangents, triangles, flipped texture
    // coordinates). A file the importer refuses leaves the model empty and `error` holds the
    // importer's own reason.
    bool load(const std::string& path, std::string& error);
    // The same from a file's bytes in memory; `formatHint` is its extension ("dae").
    bool loadFromMemory(const void* bytes, std::size_t size, const char* formatHint, std::string& error);
    // Appends an imported scene: its meshes in world space, its lights, the door and key positions.
    void importScene(const aiScene& scene);

    // The door and key tests, measured from `point` (the player's interaction point).
    bool isNearDoor(const glm::vec3& point) const;
    bool isNearKey1(const glm::vec3& point) const;
    bool isNearKey2(const glm::vec3& point) const;
    void collectKey1() { key1Taken = true; }
    void collectKey2() { key2Taken = true; }
    // Puts both keys back for a new escape.
    void restoreKeys() { key1Taken = key2Taken = false; }
    // Taken keys are not drawn.
    bool isHidden(const ModelMesh& mesh) const {
        return (mesh.name == "Key_1" && key1Taken) || (mesh.name == "Key_2" && key2Taken);
    }

    bool key1Taken = false;
    bool key2Taken = false;
    std::vector<ModelMesh> meshes;
    std::vector<PointLight> lights; // in import order
    float interactionRadius = tuning::interactionRadius;
    glm::vec3 doorPosition{0.0f};
    glm::vec3 key1Position{0.0f};
    glm::vec3 key2Position{0.0f};
    // Which of the door and keys the scene named.
    bool hasDoor = false;
    bool hasKey1 = false;
    bool hasKey2 = false;
};

// The door and key tests: distance at most radius, inclusive.
bool isWithinReach(const glm::vec3& eye, const glm::vec3& target, float radius);

// "\"Door\", \"Key_1\"": the level nodes the cave lacks, quoted and joined; empty when it has all three.
std::string missingLevelNodes(const Model& cave);
// The line a level that cannot be played stops the game with.
std::string levelLoadFailure(const std::string& path, const std::string& reason);
