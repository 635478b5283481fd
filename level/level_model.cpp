#include "level/level_model.h"

#include <cmath>

namespace {

// Per-vertex tangents along increasing u, averaged over the triangles around each vertex and made
// square to the normal, as the importer's tangent step gives them.
std::vector<glm::vec3> vertexTangents(const MeshData& mesh) {
    std::vector<glm::vec3> tangents(mesh.positions.size(), glm::vec3(0.0f));
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        const glm::vec3 e1 = mesh.positions[b] - mesh.positions[a],
                        e2 = mesh.positions[c] - mesh.positions[a];
        const glm::vec2 d1 = mesh.uvs[b] - mesh.uvs[a], d2 = mesh.uvs[c] - mesh.uvs[a];
        const float det = d1.x * d2.y - d2.x * d1.y;
        if (std::fabs(det) < 1e-12f)
            continue;
        const glm::vec3 tangent = (e1 * d2.y - e2 * d1.y) / det;
        for (const std::uint32_t v : {a, b, c})
            tangents[v] += tangent;
    }
    for (std::size_t v = 0; v < tangents.size(); ++v) {
        const glm::vec3 n = mesh.normals[v];
        glm::vec3 t = tangents[v] - n * glm::dot(n, tangents[v]);
        if (glm::dot(t, t) < 1e-20f) // no usable texture direction: any one square to the normal
            t = glm::cross(n, std::fabs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
        tangents[v] = glm::dot(t, t) > 0.0f ? glm::normalize(t) : glm::vec3(1.0f, 0.0f, 0.0f);
    }
    return tangents;
}

} // namespace

Model makeModel(const SceneFile& scene) {
    Model model;
    for (const NamedMesh& named : scene.meshes) {
        const MeshData& data = named.mesh;
        if (data.indices.empty())
            continue; // nothing to draw or to stand on
        ModelMesh mesh;
        mesh.name = named.name;
        mesh.positions = data.positions;
        mesh.normals = data.normals;
        mesh.uvs = data.uvs;
        mesh.indices = data.indices;
        mesh.indexCount = static_cast<std::int32_t>(mesh.indices.size());
        mesh.tangents = vertexTangents(data);
        // The importer gives every corner its own vertex, so its mean is the corners' mean.
        mesh.centroid = data.cornerCentroid();
        if (mesh.name == "Door") {
            model.doorPosition = mesh.centroid;
            model.hasDoor = true;
        } else if (mesh.name == "Key_1") {
            model.key1Position = mesh.centroid;
            model.hasKey1 = true;
        } else if (mesh.name == "Key_2") {
            model.key2Position = mesh.centroid;
            model.hasKey2 = true;
        }
        model.meshes.push_back(std::move(mesh));
    }
    for (const SceneLight& light : scene.lights) {
        PointLight point;
        point.color = light.color;
        point.position = light.position;
        point.attenuation = glm::vec3(light.reach);
        point.name = light.name;
        model.lights.push_back(point);
    }
    return model;
}

LevelModels makeLevelModels(const LevelData& level) {
    return {makeModel(level.cave), makeModel(level.entrance)};
}
