/*
 * Rebuilds a scene as an Assimp scene in memory, exports it to a Collada document and pins the
 * dates in the resulting text. exportCollada does the conversion and leaves the text with the
 * caller, while writeCollada calls it and puts that text on disk. The raw arrays and nodes made
 * here are handed to the Assimp scene, which frees them when it is destroyed.
 */
#include "collada_export.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <fstream>
#include <memory>

namespace {

const char* const fixedDate = "2024-06-11T00:00:00";

// Normals and texture coordinates are read by position index, so both lists must be at least as
// long as the positions. The caller takes ownership of the mesh.
aiMesh* toAiMesh(const NamedMesh& source) {
    auto* mesh = new aiMesh();
    const MeshData& data = source.mesh;
    mesh->mName = aiString(source.name);
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    // Refers to the single material that exportCollada creates.
    mesh->mMaterialIndex = 0;
    mesh->mNumVertices = static_cast<unsigned>(data.positions.size());
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    mesh->mNormals = new aiVector3D[mesh->mNumVertices];
    mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
    mesh->mNumUVComponents[0] = 2;
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
        mesh->mVertices[i] = aiVector3D(data.positions[i].x, data.positions[i].y, data.positions[i].z);
        mesh->mNormals[i] = aiVector3D(data.normals[i].x, data.normals[i].y, data.normals[i].z);
        // The game imports with flipped v; store it flipped so the shader sees our v.
        mesh->mTextureCoords[0][i] = aiVector3D(data.uvs[i].x, 1.0f - data.uvs[i].y, 0.0f);
    }
    // Whole triangles only: the division drops one or two leftover indices, so 7 indices give 2
    // faces.
    mesh->mNumFaces = static_cast<unsigned>(data.indices.size() / 3);
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices =
            new unsigned[3]{data.indices[3 * f], data.indices[3 * f + 1], data.indices[3 * f + 2]};
    }
    return mesh;
}

// Sets only the link upwards. The caller must also store the node in its parent's child array,
// which is what makes the parent own it.
aiNode* makeNode(const std::string& name, aiNode* parent) {
    auto* node = new aiNode(name);
    node->mParent = parent;
    return node;
}

// Replaces the text between an opening and closing tag (first occurrence).
void pinElement(std::string& document, const std::string& tag, const std::string& value) {
    // A document lacking either tag is left as it is. The new value may differ in length from the
    // old text, since the string is resized around it.
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    const auto start = document.find(open);
    if (start == std::string::npos)
        return;
    const auto end = document.find(close, start);
    if (end == std::string::npos)
        return;
    document.replace(start + open.size(), end - start - open.size(), value);
}

} // namespace

// The document is assigned only on success and the error only on failure, so neither is cleared
// beforehand.
bool exportCollada(const SceneFile& source, std::string& document, std::string& error) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = makeNode("Scene", nullptr);
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1];
    scene->mMaterials[0] = new aiMaterial();
    const aiString materialName("Surface");
    scene->mMaterials[0]->AddProperty(&materialName, AI_MATKEY_NAME);

    scene->mNumMeshes = static_cast<unsigned>(source.meshes.size());
    scene->mMeshes = new aiMesh*[scene->mNumMeshes];
    scene->mNumLights = static_cast<unsigned>(source.lights.size());
    scene->mLights = scene->mNumLights ? new aiLight*[scene->mNumLights] : nullptr;
    // Meshes fill the first child slots and lights follow: with 3 meshes, light 0 becomes child 3.
    const unsigned children = scene->mNumMeshes + scene->mNumLights;
    scene->mRootNode->mNumChildren = children;
    scene->mRootNode->mChildren = new aiNode*[children];
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        scene->mMeshes[i] = toAiMesh(source.meshes[i]);
        aiNode* node = makeNode(source.meshes[i].name, scene->mRootNode);
        node->mNumMeshes = 1;
        node->mMeshes = new unsigned[1]{i};
        scene->mRootNode->mChildren[i] = node;
    }
    for (unsigned i = 0; i < scene->mNumLights; ++i) {
        const SceneLight& light = source.lights[i];
        auto* out = new aiLight();
        out->mName = aiString(light.name);
        out->mType = aiLightSource_POINT;
        out->mColorDiffuse = aiColor3D(light.color.r, light.color.g, light.color.b);
        out->mColorSpecular = out->mColorDiffuse;
        out->mColorAmbient = aiColor3D(0.0f, 0.0f, 0.0f);
        // The game reads the constant term as the light's reach in metres.
        out->mAttenuationConstant = light.reach;
        out->mAttenuationLinear = 0.0f;
        out->mAttenuationQuadratic = 0.0f;
        scene->mLights[i] = out;
        // A light of its own node, placed by the node's transform.
        aiNode* node = makeNode(light.name, scene->mRootNode);
        // Assimp ties a light to its node by name, so both carry light.name, and the position goes
        // into the node alone to avoid being applied twice.
        node->mTransformation = aiMatrix4x4(aiVector3D(1.0f, 1.0f, 1.0f), aiQuaternion(),
                                            aiVector3D(light.position.x, light.position.y, light.position.z));
        scene->mRootNode->mChildren[scene->mNumMeshes + i] = node;
    }
    scene->mMetaData = new aiMetadata();
    scene->mMetaData->Add("Created", aiString(fixedDate));
    scene->mMetaData->Add("Modified", aiString(fixedDate));

    Assimp::Exporter exporter;
    // The blob belongs to the exporter and dies with it, which is why its bytes are copied into
    // the document before returning.
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "collada");
    if (!blob) {
        error = std::string("Collada export failed: ") + exporter.GetErrorString();
        return false;
    }
    document.assign(static_cast<const char*>(blob->data), blob->size);
    // The exporter stamps the clock into these; the files must not change from run to run.
    pinElement(document, "created", fixedDate);
    // Runs on the finished text, so the dates hold whatever the exporter made of the metadata
    // above.
    pinElement(document, "modified", fixedDate);
    return true;
}

bool writeCollada(const SceneFile& scene, const std::string& path, std::string& error) {
    std::string document;
    // Exporting before opening the file means a failed export leaves an existing file untouched.
    if (!exportCollada(scene, document, error))
        return false;
    // Binary mode stops line endings from being translated, so the bytes on disk match the
    // document on every platform.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(document.data(), static_cast<std::streamsize>(document.size()))) {
        error = "Could not write " + path;
        return false;
    }
    return true;
}
