#include "render/scene.h"

#include "framework/material.h"
#include "framework/shader.h"
#include "render/geometry.h"
#include "world/level_objects.h"
#include "world/world.h"

#include <utility>

namespace {

template <typename T> void uploadAttribute(GLuint& buffer, GLuint location, const std::vector<T>& data) {
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, static_cast<GLint>(sizeof(T) / sizeof(float)), GL_FLOAT, GL_FALSE, 0,
                          nullptr);
}

} // namespace

const std::array<PointLightUniformNames, maxUploadedLights>& pointLightUniformNames() {
    static const std::array<PointLightUniformNames, maxUploadedLights> names = [] {
        std::array<PointLightUniformNames, maxUploadedLights> built;
        for (std::size_t i = 0; i < built.size(); ++i) {
            const std::string prefix = "pointLights[" + std::to_string(i) + "]";
            built[i] = {prefix + ".color", prefix + ".position", prefix + ".attenuation"};
        }
        return built;
    }();
    return names;
}

void uploadLights(Shader& shader, const std::vector<PointLight>& lights) {
    shader.use();
    shader.setUniform("numPointLights", static_cast<int>(lights.size()));
    const auto& names = pointLightUniformNames();
    for (std::size_t i = 0; i < lights.size() && i < names.size(); ++i) {
        shader.setUniform(names[i].color, lights[i].color);
        shader.setUniform(names[i].position, lights[i].position);
        shader.setUniform(names[i].attenuation, lights[i].attenuation);
    }
}

GpuMesh::GpuMesh(const ModelMesh& mesh, std::shared_ptr<Material> material)
    : indexCount(mesh.indexCount), material(std::move(material)) {
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    uploadAttribute(buffers[0], 0, mesh.positions);
    uploadAttribute(buffers[1], 1, mesh.normals);
    uploadAttribute(buffers[2], 2, mesh.uvs);
    uploadAttribute(buffers[3], 3, mesh.tangents);

    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);

    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

GpuMesh::GpuMesh(GpuMesh&& other) noexcept
    : vertexArray(std::exchange(other.vertexArray, 0)), buffers(std::exchange(other.buffers, {})),
      indexBuffer(std::exchange(other.indexBuffer, 0)), indexCount(other.indexCount),
      material(std::move(other.material)) {}

GpuMesh::~GpuMesh() {
    if (vertexArray != 0) {
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        glDeleteBuffers(1, &indexBuffer);
        glDeleteVertexArrays(1, &vertexArray);
    }
}

void GpuMesh::draw(const glm::mat4& modelMatrix) const {
    if (material) {
        drawWithMaterial(*material, modelMatrix, vertexArray, indexCount);
    }
}

SceneRenderer::SceneRenderer(const World& world, std::shared_ptr<Material> rockMaterial,
                             std::shared_ptr<Material> entranceMaterial, Shader& particleProgram)
    : flames(particleProgram, world.sceneEmitters.size()) {
    const std::pair<const Model*, const std::shared_ptr<Material>*> sources[] = {
        {&world.cave, &rockMaterial},
        {&world.entrance, &entranceMaterial},
        {&world.character, &rockMaterial}};
    for (std::size_t i = 0; i < models.size(); ++i) {
        models[i].model = sources[i].first;
        models[i].meshes.reserve(sources[i].first->meshes.size());
        for (const ModelMesh& mesh : sources[i].first->meshes) {
            models[i].meshes.emplace_back(mesh, *sources[i].second);
        }
    }
    lightingPrograms = {rockMaterial ? &rockMaterial->getShader() : nullptr,
                        entranceMaterial ? &entranceMaterial->getShader() : nullptr};
}

void SceneRenderer::draw(const World& world) {
    // Every model is lit by the lights of all models.
    for (Shader* program : lightingPrograms) {
        if (program) {
            uploadLights(*program, world.sceneLights);
        }
    }
    flames.draw(world.sceneEmitters);

    const ArmPlacement arm = placeArm(world.player);
    for (const UploadedModel& uploaded : models) {
        const std::vector<ModelMesh>& meshes = uploaded.model->meshes;
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            if (uploaded.model->isHidden(meshes[i])) {
                continue;
            }
            uploaded.meshes[i].draw(meshes[i].followsArm() ? arm.armMatrix : meshes[i].modelMatrix);
        }
    }
}
