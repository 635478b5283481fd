#pragma once

#include "framework/material.h"
#include "framework/shader.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Camera;
class ParticleEmitter;
struct aiScene;

struct PointLight {
    glm::vec3 color{0.0f};
    glm::vec3 position{0.0f};
    glm::vec3 attenuation{0.0f};
    std::string name;
};

// One mesh of a level model, in world space. Its GL objects live as long as the context.
struct ModelMesh {
    std::string name;
    std::int32_t indexCount = 0;
    glm::mat4 modelMatrix{1.0f};
    GLuint vertexArray = 0;
    GLuint positionBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint uvBuffer = 0;
    GLuint tangentBuffer = 0;
    GLuint indexBuffer = 0;
    glm::vec3 centroid{0.0f};
    std::shared_ptr<Material> material;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    std::vector<glm::vec3> tangents;

    void draw(const glm::mat4& armMatrix) const;
};

// Process-wide: every model appends its lights and flames while importing; nothing removes them.
extern std::vector<PointLight> sceneLights;
extern std::vector<std::unique_ptr<ParticleEmitter>> sceneEmitters;

// Advances every flame of the scene (world/level_objects.cpp).
void updateEmitters(float dt);

class Model {
public:
    // Imports a Collada scene; an unreadable file gives an empty model (world/model.cpp).
    Model(const std::string& path, std::shared_ptr<Material> material,
          std::shared_ptr<Shader> particleShader);

    // Appends an imported scene: its meshes in world space, its lights and flames, the door and key
    // positions. Needs a current GL context. The file constructor ends here.
    void importScene(const aiScene& scene);

    // Level objects and lights (world/level_objects.cpp).
    void draw(const Camera& camera);
    bool isNearDoor(const Camera& camera) const;
    bool isNearKey1(const Camera& camera) const;
    bool isNearKey2(const Camera& camera) const;
    void collectKey1() { key1Taken = true; }
    void collectKey2() { key2Taken = true; }
    // Puts both keys back for a new escape.
    void restoreKeys() { key1Taken = key2Taken = false; }

    bool key1Taken = false;
    bool key2Taken = false;
    std::vector<ModelMesh> meshes;
    std::shared_ptr<Material> material;
    std::shared_ptr<Shader> particleShader;
    float interactionRadius = 5.0f;
    glm::vec3 doorPosition{0.0f};
    glm::vec3 key1Position{0.0f};
    glm::vec3 key2Position{0.0f};
};
