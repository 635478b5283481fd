/*
 * Turns an Assimp scene into plain world-space meshes and lights held by a Model. Both load
 * functions import with the same flags, have the result checked, then pass the scene to
 * importScene, which walks the node tree from the root and multiplies the transforms on the way
 * down. The importer owns the scene and dies when the load function returns, so whatever the model
 * keeps is copied during that walk. The nearness tests further down compare a point with positions
 * recorded there.
 */
#include "world/model.h"

#include "world/printable_text.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>

namespace {

// Triangulate splits larger polygons but leaves points and lines alone, which is why processMesh
// still filters the faces. Tangents can only be computed for meshes that bring both normals and
// texture coordinates.
constexpr unsigned importFlags = aiProcess_CalcTangentSpace | aiProcess_Triangulate | aiProcess_FlipUVs;

// Assimp stores rows, glm stores columns: the same transform, read the other way round.
glm::mat4 toGlm(const aiMatrix4x4& m) {
    // A translation sits in a4, b4 and c4. Read in memory order it would land in glm's bottom row;
    // the transpose moves it to the fourth column, where matrix times vector expects it.
    return glm::transpose(glm::make_mat4(&m.a1));
}

glm::vec3 toGlm(const aiVector3D& v) {
    return {v.x, v.y, v.z};
}

// True when n can be normalised: a NaN or infinite component makes the length non-finite, and a
// zero length has no direction to keep.
bool isUsable(const glm::vec3& n) {
    const float length = glm::length(n);
    return std::isfinite(length) && length > 0.0f;
}

// Area-weighted normals of the faces around each vertex, for meshes that bring none (or broken ones).
std::vector<glm::vec3> faceNormals(const std::vector<glm::vec3>& positions,
                                   const std::vector<std::uint32_t>& indices) {
    // One sum per position. The indices are used below without a range check, so the caller must
    // have filtered them, as processMesh does.
    std::vector<glm::vec3> sums(positions.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Left unnormalised because its length is twice the triangle's area: edges (2,0,0) and
        // (0,3,0) give (0,0,6) for an area of 3. Adding it as it is gives large faces more say.
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // Collapsed triangles have a zero cross product and add nothing; a non-finite one would
        // spoil the sums of all three corners.
        if (!isUsable(n)) {
            continue;
        }
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    for (glm::vec3& n : sums) {
        // A vertex that touches no real triangle still needs a unit normal for the lighting.
        n = isUsable(n) ? glm::normalize(n) : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    return sums;
}

// Flattens one scene into a model. Lives only while the importer's scene does.
class SceneReader {
public:
    SceneReader(const aiScene& scene, Model& model) : scene(scene), model(model) {}

    // Visits the node before its children, handing down the accumulated transform, so a child's
    // matrix is applied first and its ancestors' after it.
    void processNode(const aiNode& node, const glm::mat4& parentTransform) {
        const glm::mat4 world = parentTransform * toGlm(node.mTransformation);
        const std::string name(node.mName.C_Str());

        // Assimp keeps lights in a flat list and ties them to nodes by name alone. A light that no
        // node is named after is never added.
        for (unsigned i = 0; scene.mLights && i < scene.mNumLights; ++i) {
            const aiLight* light = scene.mLights[i];
            if (light && name == light->mName.C_Str()) {
                addLight(*light, world);
            }
        }
        for (unsigned i = 0; node.mMeshes && i < node.mNumMeshes; ++i) {
            // Nodes refer to meshes by index and may share one. Each reference yields its own
            // ModelMesh, since the node's transform is baked into the vertices.
            const unsigned meshIndex = node.mMeshes[i];
            if (scene.mMeshes && meshIndex < scene.mNumMeshes && scene.mMeshes[meshIndex]) {
                processMesh(*scene.mMeshes[meshIndex], world, name);
            }
        }
        for (unsigned i = 0; node.mChildren && i < node.mNumChildren; ++i) {
            if (node.mChildren[i]) {
                processNode(*node.mChildren[i], world);
            }
        }
    }

private:
    void addLight(const aiLight& light, const glm::mat4& world) {
        PointLight point;
        point.color = glm::vec3(light.mColorDiffuse.r, light.mColorDiffuse.g, light.mColorDiffuse.b);
        point.position = glm::vec3(world * glm::vec4(toGlm(light.mPosition), 1.0f));
        const float c = light.mAttenuationConstant;
        point.attenuation = glm::vec3(c, c, c);
        point.name = light.mName.C_Str();
        model.lights.push_back(point);
    }

    // Copies one mesh with the node's transform already applied, so modelMatrix stays the
    // identity. The faces must be filtered before the normals are repaired, because the repair
    // indexes the positions through them.
    void processMesh(const aiMesh& source, const glm::mat4& world, const std::string& nodeName) {
        ModelMesh mesh;
        mesh.name = nodeName;

        // Vertices in the importer's own order, so that the face indices address them as they are.
        const unsigned vertexCount = source.mVertices ? source.mNumVertices : 0;
        const glm::mat3 normalTransform(world);
        const bool hasUvs = source.HasTextureCoords(0);
        // A single bad normal turns this false and triggers the repair after the faces are read.
        bool normalsUsable = source.HasNormals();
        mesh.positions.reserve(vertexCount);
        mesh.uvs.reserve(vertexCount);
        for (unsigned v = 0; v < vertexCount; ++v) {
            mesh.positions.push_back(glm::vec3(world * glm::vec4(toGlm(source.mVertices[v]), 1.0f)));
            if (source.HasNormals()) {
                const glm::vec3 n = normalTransform * toGlm(source.mNormals[v]);
                normalsUsable = normalsUsable && isUsable(n);
                // Zero marks a bad normal; the repair recognises it by its length and replaces
                // just that entry.
                mesh.normals.push_back(isUsable(n) ? glm::normalize(n) : glm::vec3(0.0f));
            }
            // Meshes without coordinates get (0, 0) for each vertex, so uvs stays as long as
            // positions.
            const aiVector3D uv = hasUvs ? source.mTextureCoords[0][v] : aiVector3D(0.0f, 0.0f, 0.0f);
            mesh.uvs.emplace_back(uv.x, uv.y);
        }
        if (source.HasTangentsAndBitangents() && vertexCount > 0) {
            mesh.tangents.reserve(vertexCount);
            for (unsigned v = 0; v < vertexCount; ++v) {
                mesh.tangents.push_back(toGlm(source.mTangents[v]));
            }
        }

        // Only whole triangles that stay inside the vertex list: a line or point among them would
        // shift every later triangle.
        for (unsigned f = 0; source.mFaces && f < source.mNumFaces; ++f) {
            const aiFace& face = source.mFaces[f];
            if (face.mNumIndices != 3 || !face.mIndices) {
                continue;
            }
            // With no vertices each face fails this test, so no index is ever kept without a
            // position behind it.
            if (face.mIndices[0] >= vertexCount || face.mIndices[1] >= vertexCount ||
                face.mIndices[2] >= vertexCount) {
                continue;
            }
            mesh.indices.insert(mesh.indices.end(), face.mIndices, face.mIndices + 3);
        }
        // Counted after the filter: 10 faces of which 2 are lines give 24, not 30.
        mesh.indexCount = static_cast<std::int32_t>(mesh.indices.size());

        // Without any normals the computed ones are taken whole. Otherwise the good imported ones
        // stay and only the marked entries are filled in.
        if (!normalsUsable) {
            const std::vector<glm::vec3> computed = faceNormals(mesh.positions, mesh.indices);
            if (mesh.normals.empty()) {
                mesh.normals = computed;
            } else {
                for (std::size_t v = 0; v < mesh.normals.size(); ++v) {
                    if (!isUsable(mesh.normals[v])) {
                        mesh.normals[v] = computed[v];
                    }
                }
            }
        }

        // The centroid is the mean of the vertices, not of the surface: x values 0, 0 and 6 give
        // 2. Densely modelled parts pull it towards them.
        glm::vec3 sum(0.0f);
        for (const glm::vec3& p : mesh.positions) {
            sum += p;
        }
        // A mesh without vertices has no mean; it stays at the origin.
        mesh.centroid =
            mesh.positions.empty() ? glm::vec3(0.0f) : sum / static_cast<float>(mesh.positions.size());

        // Matches the node's name exactly, not the mesh's. If such a node has several meshes, the
        // position of the last one stays.
        if (nodeName == "Door") {
            model.doorPosition = mesh.centroid;
            model.hasDoor = true;
        } else if (nodeName == "Key_1") {
            model.key1Position = mesh.centroid;
            model.hasKey1 = true;
        } else if (nodeName == "Key_2") {
            model.key2Position = mesh.centroid;
            model.hasKey2 = true;
        }
        // The move empties the local mesh, so everything that reads it has to come before.
        model.meshes.push_back(std::move(mesh));
    }

    const aiScene& scene;
    Model& model;
};

} // namespace

namespace {

// What the importer gave: the scene, or false with its reason.
const aiScene* checkedScene(const Assimp::Importer& importer, const aiScene* scene, std::string& error) {
    // Writes the error only on failure; on success the caller's string is left as it was.
    if (!scene) {
        error = importer.GetErrorString();
        return nullptr;
    }
    if ((scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
        error = "the scene is incomplete";
        return nullptr;
    }
    return scene;
}

} // namespace

bool Model::load(const std::string& path, std::string& error) {
    Assimp::Importer importer;
    const aiScene* scene = checkedScene(importer, importer.ReadFile(path, importFlags), error);
    if (scene) {
        importScene(*scene);
    }
    return scene != nullptr;
}

bool Model::loadFromMemory(const void* bytes, std::size_t size, const char* formatHint, std::string& error) {
    // Declared before the scene and alive until return, because destroying the importer frees the
    // scene that importScene reads.
    Assimp::Importer importer;
    const aiScene* scene =
        checkedScene(importer, importer.ReadFileFromMemory(bytes, size, importFlags, formatHint), error);
    if (scene) {
        importScene(*scene);
    }
    return scene != nullptr;
}

void Model::importScene(const aiScene& scene) {
    if (scene.mRootNode) {
        SceneReader(scene, *this).processNode(*scene.mRootNode, glm::mat4(1.0f));
    }
}

// Meaningful only when hasDoor is set; otherwise doorPosition is still the origin.
bool Model::isNearDoor(const glm::vec3& point) const {
    return isWithinReach(point, doorPosition, interactionRadius);
}

// Ignores key1Taken, so a collected key still counts as near; the caller has to look at the flag
// itself.
bool Model::isNearKey1(const glm::vec3& point) const {
    return isWithinReach(point, key1Position, interactionRadius);
}

bool Model::isNearKey2(const glm::vec3& point) const {
    return isWithinReach(point, key2Position, interactionRadius);
}

bool isWithinReach(const glm::vec3& eye, const glm::vec3& target, float radius) {
    // A NaN in either point makes the comparison false, so it counts as out of reach.
    return glm::length(target - eye) <= radius;
}

std::string missingLevelNodes(const Model& cave) {
    std::string missing;
    const std::pair<bool, const char*> nodes[] = {
        {cave.hasDoor, "Door"}, {cave.hasKey1, "Key_1"}, {cave.hasKey2, "Key_2"}};
    for (const auto& [present, name] : nodes) {
        if (!present) {
            // The comma goes in front of every name but the first, so a cave lacking Door and
            // Key_2 yields "Door", "Key_2" with no separator left over.
            missing += (missing.empty() ? "\"" : ", \"") + std::string(name) + "\"";
        }
    }
    return missing;
}

std::string levelLoadFailure(const std::string& path, const std::string& reason) {
    // The importer's reasons quote the file, and can run to a hundred kilobytes on one line.
    return "Could not load the level '" + path + "': " + printableText(reason);
}
