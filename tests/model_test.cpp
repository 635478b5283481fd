/*
 * Exercises the path a level model takes: a Collada file or an in-memory assimp scene becomes a
 * plain Model, gatherLights turns model lights into world lights and flames, and GpuMesh uploads
 * and draws one mesh. Import tests compare results with numbers worked out by hand, while the
 * GpuMesh tests read buffers, uniforms and pixels back from GL. The ChildImport tests hold an
 * import made through a child process against one made in this process, including files that crash
 * the importer or exhaust memory. The last test pins how text taken from files is shortened and
 * escaped before it is printed.
 */
#include "framework/material.h"
#include "framework/shader.h"
#include "render/scene.h"
#include "support/gl_context.h"
#include "world/child_import.h"
#include "world/model.h"
#include "world/printable_text.h"
#include "world/world.h"

#include <assimp/scene.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Ends with a slash so a file name can be appended directly. The bare directory also serves as a
// path that must fail to load.
const std::string dataDir = std::string(PELLIX_SOURCE_DIR) + "/tests/data/";

// The tolerance is absolute and applies to each component on its own, which suits the small
// coordinates used here. A NaN component fails too, because no comparison with it holds.
void expectNear(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Returns the first mesh whose name matches exactly. The pointer leads into model.meshes, so it is
// valid only while that model lives and its list is unchanged. No match gives nullptr, which
// callers check with a fatal assertion before they dereference it.
const ModelMesh* findMesh(const Model& model, const std::string& name) {
    for (const ModelMesh& mesh : model.meshes) {
        if (mesh.name == name) {
            return &mesh;
        }
    }
    return nullptr;
}

// A failed load is reported with EXPECT because the fatal ASSERT macros cannot be used in a
// function that returns a value. The test therefore carries on with whatever model load left
// behind.
Model imported(const std::string& path) {
    Model model;
    std::string error;
    EXPECT_TRUE(model.load(path, error)) << path << ": " << error;
    return model;
}

// Import is plain data: no GL context needed.
class ModelImport : public ::testing::Test {};

TEST_F(ModelImport, ChildVerticesAreTransformedByParentTimesChild) {
    const Model model = imported(dataDir + "model_scene.dae");
    const ModelMesh* child = findMesh(model, "Child");
    ASSERT_NE(child, nullptr);
    // Child: scale 2 then 5 up; parent: quarter turn about +z then 10 along +x.
    ASSERT_EQ(child->positions.size(), 3u);
    // Traced for vertex 1: after the child's scale and lift it is at (2, 5, 0), the quarter turn
    // makes that (-5, 2, 0), and the shift by 10 gives (5, 2, 0). Multiplying child by parent
    // instead would give other positions.
    expectNear(child->positions[0], {5.0f, 0.0f, 0.0f}, "vertex 0");
    expectNear(child->positions[1], {5.0f, 2.0f, 0.0f}, "vertex 1");
    expectNear(child->positions[2], {5.0f, 0.0f, 2.0f}, "vertex 2");
    // The triangle lies in the plane x = 5, so its normal runs along x. The node's scale of 2
    // would leave a transformed normal at the wrong length unless it is normalised again.
    for (const glm::vec3& n : child->normals) {
        expectNear(n, {-1.0f, 0.0f, 0.0f}, "normal turned with the node and made unit length");
    }
    EXPECT_EQ(child->indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(child->indexCount, 3);
    // The node transforms are already in the positions, so the matrix has to be the identity;
    // anything else would move the mesh twice when it is drawn.
    EXPECT_EQ(child->modelMatrix, glm::mat4(1.0f));
    // The mean of the three vertices: y is (0 + 2 + 0) / 3 and z is (0 + 0 + 2) / 3.
    expectNear(child->centroid, {5.0f, 2.0f / 3.0f, 2.0f / 3.0f}, "centroid");
    // Texture coordinates arrive with v flipped.
    ASSERT_EQ(child->uvs.size(), 3u);
    // A flipped v is 1 - v, so the stored (0, 1) stands for (0, 0) in the file.
    EXPECT_EQ(child->uvs[0], glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(child->uvs[1], glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(child->uvs[2], glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(child->tangents.size(), 3u);
}

TEST_F(ModelImport, LampHasNoFlameArmLightsFlameFollowsOthersGetOne) {
    World world;
    world.cave = imported(dataDir + "model_scene.dae");
    // Lights come out in a fixed order, which the indices below depend on.
    gatherLights(world);
    ASSERT_EQ(world.sceneLights.size(), 3u);

    struct Expected {
        const char* name;
        glm::vec3 color;
        glm::vec3 position;
        float reach;
    };
    // The reach is a single number that is expected in all three components of the light's
    // attenuation vector.
    const Expected expected[] = {
        {"Lamp", {0.2f, 0.3f, 0.4f}, {1.0f, 2.0f, 3.0f}, 3.0f},
        {"ArmLight", {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, 4.0f},
        // Its node sits inside another; only the constant attenuation counts.
        {"Torch", {1.0f, 0.5f, 0.25f}, {4.0f, 10.0f, 0.0f}, 6.0f},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const PointLight& light = world.sceneLights[i];
        EXPECT_EQ(light.name, expected[i].name);
        expectNear(light.color, expected[i].color, light.name + " colour");
        expectNear(light.position, expected[i].position, light.name + " position");
        expectNear(light.attenuation, glm::vec3(expected[i].reach), light.name + " attenuation");
    }

    ASSERT_EQ(world.sceneEmitters.size(), 2u);
    // Emitter indices do not line up with light indices: the lamp is light 0 but has no flame, so
    // emitter 0 belongs to light 1, the arm light.
    EXPECT_TRUE(world.sceneEmitters[0].followsArmLight);
    expectNear(world.sceneEmitters[0].getOrigin(), {0.0f, 1.0f, 0.0f}, "arm light flame");
    EXPECT_FALSE(world.sceneEmitters[1].followsArmLight);
    expectNear(world.sceneEmitters[1].getOrigin(), {4.0f, 10.0f, 0.0f}, "torch flame");
}

TEST_F(ModelImport, SecondModelAppendsItsLightsAfterTheFirst) {
    World world;
    world.cave = imported(dataDir + "model_scene.dae");
    world.character = imported(dataDir + "model_names.dae");
    gatherLights(world);
    // Three lights from the cave plus two from the character. The cave's lights keep indices 0 to
    // 2, so the first light of the second model is at index 3.
    ASSERT_EQ(world.sceneLights.size(), 5u);
    EXPECT_EQ(world.sceneLights[2].name, "Torch");
    EXPECT_EQ(world.sceneLights[3].name, "Brazier");
    EXPECT_EQ(world.sceneEmitters.size(), 4u);
}

TEST_F(ModelImport, DoorAndKeysSitAtTheirMeshCentroids) {
    const Model model = imported(dataDir + "model_scene.dae");
    // The expected values are centroids in world space, because the node transforms are applied to
    // the vertices before the mean is taken.
    expectNear(model.doorPosition, {0.0f, 0.0f, -20.0f}, "door");
    expectNear(model.key1Position, {3.0f, 1.0f, 4.0f}, "key 1");
    expectNear(model.key2Position, {-6.0f, 2.0f, 8.0f}, "key 2");
    EXPECT_FALSE(model.key1Taken);
    EXPECT_FALSE(model.key2Taken);
    EXPECT_EQ(model.interactionRadius, 5.0f);
    EXPECT_TRUE(model.hasDoor && model.hasKey1 && model.hasKey2);

    // The door was written as one four-sided polygon.
    const ModelMesh* door = findMesh(model, "Door");
    ASSERT_NE(door, nullptr);
    // Triangulation splits the four-sided polygon into two triangles, hence 2 * 3 = 6 indices.
    EXPECT_EQ(door->indexCount, 6);
}

TEST_F(ModelImport, MeshWithoutNormalsOrTextureCoordinatesGetsFaceNormalsAndZeroCoordinates) {
    const Model model = imported(dataDir + "model_scene.dae");
    const ModelMesh* bare = findMesh(model, "Bare");
    ASSERT_NE(bare, nullptr);
    // Without this check an empty mesh would let both loops below pass without testing anything.
    ASSERT_FALSE(bare->positions.empty());
    ASSERT_EQ(bare->normals.size(), bare->positions.size());
    for (const glm::vec3& n : bare->normals) {
        expectNear(n, {0.0f, 1.0f, 0.0f}, "face normal of a floor wound counter-clockwise from above");
    }
    ASSERT_EQ(bare->uvs.size(), bare->positions.size());
    for (const glm::vec2& uv : bare->uvs) {
        EXPECT_EQ(uv, glm::vec2(0.0f));
    }
    // Tangents follow the direction of the texture coordinates, so a mesh that arrived without any
    // has none, although zero coordinates are filled in for it.
    EXPECT_TRUE(bare->tangents.empty());
}

TEST_F(ModelImport, GeometryWithoutVerticesAddsNoMesh) {
    // The importer drops such a mesh before it reaches us; its node stays empty.
    const Model model = imported(dataDir + "model_scene.dae");
    EXPECT_EQ(findMesh(model, "Empty"), nullptr);
    // The total also catches an empty mesh that was stored under another name, which the lookup
    // above would miss.
    EXPECT_EQ(model.meshes.size(), 5u);
}

TEST_F(ModelImport, NamesThatOnlyLookLikeTheDoorOrAKeyChangeNothing) {
    const Model model = imported(dataDir + "model_names.dae");
    // One name each for a wrong number, wrong case, a trailing space and extra letters, so the
    // match has to be on the whole name, without trimming or case folding.
    for (const char* name : {"Key_3", "key_1", "Key_1 ", "Doors"}) {
        const ModelMesh* mesh = findMesh(model, name);
        ASSERT_NE(mesh, nullptr) << "'" << name << "' reaches the model unchanged";
        // A centroid away from the origin makes the zero checks below meaningful: had one of these
        // meshes been taken for the door or a key, its position would no longer be zero.
        EXPECT_NE(mesh->centroid, glm::vec3(0.0f)) << name;
    }
    EXPECT_EQ(model.doorPosition, glm::vec3(0.0f));
    EXPECT_EQ(model.key1Position, glm::vec3(0.0f));
    EXPECT_EQ(model.key2Position, glm::vec3(0.0f));
    EXPECT_FALSE(model.hasDoor || model.hasKey1 || model.hasKey2);
}

TEST_F(ModelImport, TwoNodesNamedLikeOneLightAddItTwice) {
    const Model model = imported(dataDir + "model_names.dae");
    // The light is placed once per node that bears its name, and each copy takes the position of
    // its own node.
    ASSERT_EQ(model.lights.size(), 2u);
    EXPECT_EQ(model.lights[0].name, "Brazier");
    EXPECT_EQ(model.lights[1].name, "Brazier");
    expectNear(model.lights[0].position, {5.0f, 1.0f, 0.0f}, "first node");
    expectNear(model.lights[1].position, {6.0f, 2.0f, 0.0f}, "second node");
}

TEST_F(ModelImport, MissingOrBrokenFileGivesAnEmptyModelAndTheImportersReason) {
    const std::string garbage = std::string(PELLIX_BINARY_DIR) + "/model_test_garbage.dae";
    {
        // The enclosing braces close the stream, so all the bytes are written out before the loop
        // below opens the file.
        std::ofstream out(garbage, std::ios::binary);
        for (int i = 0; i < 2000; ++i) {
            // The formula gives the same bytes on every run, starting 0, 138, 25, so a failure can
            // be repeated.
            out.put(static_cast<char>((i * 7919) % 251));
        }
    }
    // Besides missing, damaged and garbage files, the list ends with an empty path and a
    // directory, which must fail in the same orderly way.
    for (const std::string& path : {dataDir + "no_such_model.dae", dataDir + "model_truncated.dae",
                                    dataDir + "model_bad_index.dae", garbage, std::string(), dataDir}) {
        // Model and error are new for each path, so nothing left by an earlier file can satisfy or
        // spoil the checks.
        Model model;
        std::string error;
        EXPECT_FALSE(model.load(path, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_TRUE(model.meshes.empty()) << path;
        EXPECT_TRUE(model.lights.empty()) << path;
        EXPECT_EQ(model.doorPosition, glm::vec3(0.0f)) << path;
        EXPECT_EQ(model.key1Position, glm::vec3(0.0f)) << path;
        EXPECT_EQ(model.key2Position, glm::vec3(0.0f)) << path;
    }
    std::remove(garbage.c_str());
}

TEST(ModelMeshNames, OnlyNamesBeginningWithArmHangInTheHand) {
    // The match is a case-sensitive prefix: "Arm" alone counts, while "arm" and an "Arm" further
    // along the name do not.
    const std::pair<const char*, bool> cases[] = {
        {"Armrest", true}, {"Arm", true}, {"LeftArm", false}, {"Door", false}, {"arm", false}};
    for (const auto& [name, followsArm] : cases) {
        ModelMesh mesh;
        mesh.name = name;
        EXPECT_EQ(mesh.followsArm(), followsArm) << name;
    }
}

// A level mesh on the GPU.
class GpuMeshTest : public GlSuite {};

TEST_F(GpuMeshTest, UploadPutsEveryListInItsOwnBufferAtItsLocation) {
    const Model model = imported(dataDir + "model_scene.dae");
    const ModelMesh* source = findMesh(model, "Child");
    ASSERT_NE(source, nullptr);
    // No material is needed, since this test only inspects buffers and never draws.
    const GpuMesh uploaded(*source, nullptr);
    const GpuMesh* child = &uploaded;
    ASSERT_NE(child->vertexArrayId(), 0u);

    struct Attribute {
        GLuint location;
        GLuint buffer;
        GLint components;
        GLint bytes;
    };
    // Byte sizes are three vertices times the size of one element: 12 for three floats and 8 for
    // two, so 36 bytes for positions, normals and tangents and 24 for texture coordinates.
    const Attribute attributes[] = {
        {0, child->bufferId(0), 3, 3 * 12},
        {1, child->bufferId(1), 3, 3 * 12},
        {2, child->bufferId(2), 2, 3 * 8},
        {3, child->bufferId(3), 3, 3 * 12},
    };
    glBindVertexArray(child->vertexArrayId());
    for (const Attribute& a : attributes) {
        GLint bound = 0, size = 0, enabled = 0, bytes = 0;
        glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
        glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(a.location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        // The GL_ARRAY_BUFFER binding is not part of the vertex array, so binding here to ask for
        // the size leaves the attribute set-up untouched.
        glBindBuffer(GL_ARRAY_BUFFER, a.buffer);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        EXPECT_NE(a.buffer, 0u) << "location " << a.location;
        EXPECT_EQ(static_cast<GLuint>(bound), a.buffer) << "location " << a.location;
        EXPECT_EQ(size, a.components) << "location " << a.location;
        EXPECT_EQ(enabled, GL_TRUE) << "location " << a.location;
        EXPECT_EQ(bytes, a.bytes) << "location " << a.location;
    }
    GLint elements = 0;
    // The element buffer binding belongs to the vertex array, so it has to be read, and its
    // contents fetched, before the vertex array is unbound below.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(static_cast<GLuint>(elements), child->indexBufferId());

    std::uint32_t indices[3] = {};
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, sizeof(indices), indices);
    EXPECT_EQ(std::vector<std::uint32_t>(indices, indices + 3), source->indices);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GpuMeshTest, DrawSetsTheGivenMatrixAndItsNormalMatrix) {
    auto shader = std::make_shared<Shader>("tests/data/model_mesh.vert", "tests/data/model_mesh.frag");
    auto material = Material::create(shader, glm::vec3(0.0f, 1.0f, 0.0f), 8.0f);
    const Model model = imported(dataDir + "model_scene.dae");
    const ModelMesh* door = findMesh(model, "Door"); // a 2 x 2 square around (0, 0, -20)
    ASSERT_NE(door, nullptr);
    const GpuMesh mesh(*door, material);
    ASSERT_EQ(mesh.getMaterial(), material);

    // Brings the square over the origin, where it covers the whole picture; the stretch along y
    // makes the normal matrix differ from the model matrix.
    const glm::mat4 arm =
        glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 20.0f}), {1.0f, 4.0f, 1.0f});
    // The normal matrix is the inverse transpose of the upper 3 x 3 part: the translation drops
    // out and the stretch of 4 along y becomes 1 / 4. All these values are exact in binary, so the
    // test can compare with equality.
    const glm::mat3 armNormals(1.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 1.0f);
    glViewport(0, 0, 64, 64);
    // At the arm matrix the square moves from z = -20 to z = 0 and fills the picture. With its own
    // identity matrix it stays at -20, and the centre pixel must keep the clear colour.
    for (const bool atArm : {true, false}) {
        const glm::mat4 matrix = atArm ? arm : door->modelMatrix;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        // Clearing in each pass keeps the green of the first draw from showing up in the second,
        // which expects black.
        glClear(GL_COLOR_BUFFER_BIT);
        mesh.draw(matrix);

        unsigned char pixel[4] = {};
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[1], atArm ? 255 : 0) << atArm;

        // Both start at zero so that a uniform that cannot be found, and so is never read, fails
        // the comparison.
        glm::mat4 modelMatrix(0.0f);
        glm::mat3 normalMatrix(0.0f);
        glGetUniformfv(shader->id(), glGetUniformLocation(shader->id(), "modelMatrix"),
                       glm::value_ptr(modelMatrix));
        glGetUniformfv(shader->id(), glGetUniformLocation(shader->id(), "normalMatrix"),
                       glm::value_ptr(normalMatrix));
        EXPECT_EQ(modelMatrix, matrix) << atArm;
        EXPECT_EQ(normalMatrix, atArm ? armNormals : glm::mat3(1.0f)) << atArm;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every GL name a mesh made is gone once it is.
TEST_F(GpuMeshTest, LeavesNoBufferBehind) {
    const Model model = imported(dataDir + "model_scene.dae");
    std::vector<GLuint> names;
    {
        // No space is reserved, so the vector may relocate earlier meshes as it grows. The meshes
        // must hand their buffers over then; a relocation that deleted them would show in the
        // glIsBuffer checks below.
        std::vector<GpuMesh> meshes;
        for (const ModelMesh& mesh : model.meshes) {
            meshes.emplace_back(mesh, nullptr);
        }
        for (const GpuMesh& mesh : meshes) {
            for (int attribute = 0; attribute < 4; ++attribute) {
                names.push_back(mesh.bufferId(attribute));
                EXPECT_TRUE(glIsBuffer(mesh.bufferId(attribute)));
            }
            names.push_back(mesh.indexBufferId());
        }
    }
    // The names were copied out because the meshes are destroyed at the closing brace above; by
    // now each buffer has to be deleted.
    for (const GLuint name : names) {
        EXPECT_FALSE(glIsBuffer(name)) << name;
    }
}

// Scenes the Collada reader never produces (it names every light after its node and drops empty
// meshes), built in memory.
class InMemoryScene : public ModelImport {
protected:
    // Builds a mesh without checking it, so tests can pass lines, points or indices beyond the
    // vertex list. The caller owns the returned pointer until it goes into scene(), whose aiScene
    // then frees it. Empty lists leave the array pointers null.
    static aiMesh* triangleMesh(std::vector<aiVector3D> vertices, std::vector<std::vector<unsigned>> faces) {
        auto* mesh = new aiMesh();
        mesh->mNumVertices = static_cast<unsigned>(vertices.size());
        if (!vertices.empty()) {
            // Arrays come from new[] because assimp's own destructors release them with delete[].
            mesh->mVertices = new aiVector3D[vertices.size()];
            std::copy(vertices.begin(), vertices.end(), mesh->mVertices);
        }
        mesh->mNumFaces = static_cast<unsigned>(faces.size());
        if (!faces.empty()) {
            mesh->mFaces = new aiFace[faces.size()];
            for (std::size_t f = 0; f < faces.size(); ++f) {
                mesh->mFaces[f].mNumIndices = static_cast<unsigned>(faces[f].size());
                mesh->mFaces[f].mIndices = new unsigned[faces[f].size()];
                std::copy(faces[f].begin(), faces[f].end(), mesh->mFaces[f].mIndices);
            }
        }
        return mesh;
    }

    // One child node per mesh, named as given, and the lights as they are.
    static std::unique_ptr<aiScene> scene(std::vector<std::pair<std::string, aiMesh*>> meshes,
                                          std::vector<aiLight*> lights = {}) {
        auto result = std::make_unique<aiScene>();
        result->mRootNode = new aiNode("Root");
        result->mNumMeshes = static_cast<unsigned>(meshes.size());
        if (!meshes.empty()) {
            result->mMeshes = new aiMesh*[meshes.size()];
        }
        std::vector<aiNode*> children;
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            result->mMeshes[i] = meshes[i].second;
            auto* node = new aiNode(meshes[i].first);
            node->mNumMeshes = 1;
            // Node i refers to mesh i, so a mesh takes its name and place from the node made
            // beside it.
            node->mMeshes = new unsigned[1]{static_cast<unsigned>(i)};
            children.push_back(node);
        }
        if (!children.empty()) {
            // The pointers are copied into the root's own array and each child gets its parent
            // set, so the local vector may go away while the nodes belong to the tree.
            result->mRootNode->addChildren(static_cast<unsigned>(children.size()), children.data());
        }
        result->mNumLights = static_cast<unsigned>(lights.size());
        if (!lights.empty()) {
            // The scene's destructor deletes the array and each light in it, so the tests must not
            // delete the lights they pass in.
            result->mLights = new aiLight*[lights.size()];
            std::copy(lights.begin(), lights.end(), result->mLights);
        }
        return result;
    }
};

TEST_F(InMemoryScene, LightMatchingNoNodeAddsNothing) {
    auto* ghost = new aiLight();
    ghost->mName = "Ghost";
    auto* root = new aiLight();
    root->mName = "Root";
    root->mAttenuationConstant = 2.0f;
    // The unmatched light comes first, so the import has to skip it and go on to the next. The
    // local variable hides the helper function of the same name.
    auto imported = scene({}, {ghost, root});

    Model model;
    model.importScene(*imported);
    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_EQ(model.lights[0].name, "Root");
}

TEST_F(InMemoryScene, MeshWithoutVerticesStaysAtTheOrigin) {
    // The second mesh has a face but no vertices, so its indices 0, 1, 2 all point past the end of
    // an empty list.
    auto imported = scene({{"Door", triangleMesh({}, {})}, {"Key_1", triangleMesh({}, {{0, 1, 2}})}});
    Model model;
    model.importScene(*imported);
    ASSERT_EQ(model.meshes.size(), 2u);
    for (const ModelMesh& mesh : model.meshes) {
        EXPECT_TRUE(mesh.positions.empty()) << mesh.name;
        EXPECT_EQ(mesh.indexCount, 0) << mesh.name << ": indices without vertices are dropped";
        // A plain mean would divide by a count of zero; the centroid must be the origin instead,
        // and the door and key positions follow it.
        EXPECT_EQ(mesh.centroid, glm::vec3(0.0f)) << mesh.name;
    }
    EXPECT_EQ(model.doorPosition, glm::vec3(0.0f));
    EXPECT_EQ(model.key1Position, glm::vec3(0.0f));
}

TEST_F(InMemoryScene, VerticesKeepTheImportersOrderAndFacesAddressThemDirectly) {
    // The faces meet the vertices in the order 2, 0, 3, 1.
    const std::vector<aiVector3D> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    auto imported = scene({{"Floor", triangleMesh(vertices, {{2, 0, 3}, {2, 1, 0}})}});
    Model model;
    model.importScene(*imported);
    ASSERT_EQ(model.meshes.size(), 1u);
    const ModelMesh& mesh = model.meshes[0];
    ASSERT_EQ(mesh.positions.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        expectNear(mesh.positions[i], {vertices[i].x, vertices[i].y, vertices[i].z},
                   "vertex " + std::to_string(i));
    }
    // Renumbering by first use would turn these indices into 0, 1, 2, 0, 3, 1 and shuffle the
    // vertices, so keeping both lists as given shows that no such step takes place.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{2, 0, 3, 2, 1, 0}));
    // Both triangles face up.
    for (const glm::vec3& n : mesh.normals) {
        // For the first triangle the edges (-1, 0, -1) and (-1, 0, 0) have the cross product (0,
        // 1, 0), which points up.
        expectNear(n, {0.0f, 1.0f, 0.0f}, "computed normal");
    }
}

TEST_F(InMemoryScene, OnlyWholeTrianglesInsideTheVertexListAreKept) {
    const std::vector<aiVector3D> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    auto imported = scene(
        {{"Mixed", triangleMesh(vertices, {{0, 1}, {0, 2, 1}, {2}, {0, 1, 3}, {1, 0, 2}, {0, 1, 2, 0}})}});
    Model model;
    model.importScene(*imported);
    ASSERT_EQ(model.meshes.size(), 1u);
    // Of six faces two survive, in their original order and winding. The line, the point and the
    // quad do not have three corners, and {0, 1, 3} names index 3 where the last vertex is 2.
    EXPECT_EQ(model.meshes[0].indices, (std::vector<std::uint32_t>{0, 2, 1, 1, 0, 2}));
    EXPECT_EQ(model.meshes[0].indexCount, 6);
}

TEST_F(InMemoryScene, BrokenNormalsAreReplacedByFaceNormals) {
    aiMesh* mesh = triangleMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 2}});
    // The zero normal has no direction and the NaN would spread through any arithmetic, so neither
    // can be repaired by normalising. The middle one is merely twice too long, and gives the same
    // result whether it is scaled or replaced.
    mesh->mNormals = new aiVector3D[3]{{0, 0, 0}, {0, 2, 0}, {std::nanf(""), 0, 0}};
    auto imported = scene({{"Floor", mesh}});
    Model model;
    model.importScene(*imported);
    ASSERT_EQ(model.meshes.size(), 1u);
    ASSERT_EQ(model.meshes[0].normals.size(), 3u);
    for (const glm::vec3& n : model.meshes[0].normals) {
        expectNear(n, {0.0f, 1.0f, 0.0f}, "unit normal");
    }
}

} // namespace

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool threadSanitizerBuild = true;
#else
constexpr bool threadSanitizerBuild = false;
#endif

// Whether this build can cap its address space (not under AddressSanitizer), tried in a child.
bool limitAddressSpaceWorks() {
    // A limit set in this process would stay in force for the tests that follow, so it is tried in
    // a child that ends at once.
    const pid_t child = fork();
    if (child == 0) {
        // _exit leaves without running exit handlers or flushing the output buffers copied from
        // the parent, which would otherwise print twice.
        _exit(limitAddressSpace(importerHeadroom) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal counts as a build that cannot set the limit.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Compares floats with exact equality, because a model sent back from the child must keep its
// values bit for bit. The fatal size checks guard the indexing below them, but they only leave
// this helper, so the calling test goes on to its next file.
void expectSameModel(const Model& actual, const Model& expected, const std::string& what) {
    ASSERT_EQ(actual.meshes.size(), expected.meshes.size()) << what;
    for (std::size_t i = 0; i < expected.meshes.size(); ++i) {
        const ModelMesh& a = actual.meshes[i];
        const ModelMesh& e = expected.meshes[i];
        EXPECT_EQ(a.name, e.name) << what;
        EXPECT_EQ(a.indexCount, e.indexCount) << what;
        EXPECT_EQ(a.modelMatrix, e.modelMatrix) << what;
        EXPECT_EQ(a.centroid, e.centroid) << what;
        EXPECT_EQ(a.positions, e.positions) << what;
        EXPECT_EQ(a.normals, e.normals) << what;
        EXPECT_EQ(a.uvs, e.uvs) << what;
        EXPECT_EQ(a.indices, e.indices) << what;
        EXPECT_EQ(a.tangents, e.tangents) << what;
    }
    ASSERT_EQ(actual.lights.size(), expected.lights.size()) << what;
    for (std::size_t i = 0; i < expected.lights.size(); ++i) {
        EXPECT_EQ(actual.lights[i].name, expected.lights[i].name) << what;
        EXPECT_EQ(actual.lights[i].color, expected.lights[i].color) << what;
        EXPECT_EQ(actual.lights[i].position, expected.lights[i].position) << what;
        EXPECT_EQ(actual.lights[i].attenuation, expected.lights[i].attenuation) << what;
    }
    EXPECT_EQ(actual.interactionRadius, expected.interactionRadius) << what;
    EXPECT_EQ(actual.doorPosition, expected.doorPosition) << what;
    EXPECT_EQ(actual.key1Position, expected.key1Position) << what;
    EXPECT_EQ(actual.key2Position, expected.key2Position) << what;
    EXPECT_EQ(actual.hasDoor, expected.hasDoor) << what;
    EXPECT_EQ(actual.hasKey1, expected.hasKey1) << what;
    EXPECT_EQ(actual.hasKey2, expected.hasKey2) << what;
}

// The child's import answers exactly as an import in the game would, except on a file the importer
// crashes on: that one is refused with a reason, and the files after it are still imported.
TEST(ChildImport, GivesTheGamesOwnImportAndRefusesWhatCrashesTheImporter) {
    const std::string cave = std::string(PELLIX_SOURCE_DIR) + "/assets/meshes/cave_system_with_door.dae";
    const std::string crash = dataDir + "level_importer_crash.dae";
    const std::vector<std::string> paths = {cave,
                                            crash,
                                            dataDir + "no_such_model.dae",
                                            dataDir + "model_truncated.dae",
                                            crash,
                                            dataDir + "model_names.dae"};
    ChildImport imports(paths);
    std::vector<std::string> fresh = paths;
    // Index 4 is the second mention of the crashing file. The importer object still gets the name
    // twice, while the loop asks for it once.
    fresh.erase(fresh.begin() + 4); // the same name answers once
    for (const std::string& path : fresh) {
        Model child;
        std::string childError;
        const bool childLoaded = imports.load(path, child, childError);
        if (path == crash) {
            EXPECT_FALSE(childLoaded);
            // rfind with position 0 is a test for a prefix, so the details after the bracket are
            // left open.
            EXPECT_EQ(childError.rfind("the importer crashed on it (", 0), 0u) << childError;
            EXPECT_TRUE(child.meshes.empty());
            // Must come before the load below, which would run the importer on this file inside
            // the test process and crash it.
            continue;
        }
        Model here;
        std::string hereError;
        EXPECT_EQ(childLoaded, here.load(path, hereError)) << path;
        // The missing and the truncated file take this path too: both imports must fail with the
        // same words and leave equal models.
        EXPECT_EQ(childError, hereError) << path;
        expectSameModel(child, here, path);
    }
    // A file it was not given is imported in place.
    Model scene;
    std::string error;
    EXPECT_TRUE(imports.load(dataDir + "model_scene.dae", scene, error)) << error;
    EXPECT_FALSE(scene.meshes.empty());
}

TEST(ChildImport, AFileThatAsksForGigabytesIsRefusedAtOnce) {
    if (!limitAddressSpaceWorks()) {
        GTEST_SKIP() << "no address-space cap under AddressSanitizer";
    }
    if (threadSanitizerBuild) {
        // Its operator new ends the process on a refused allocation instead of throwing.
        GTEST_SKIP() << "no std::bad_alloc under ThreadSanitizer";
    }
    const std::string path = dataDir + "level_importer_gigabytes.dae";
    ChildImport imports({path});
    Model model;
    std::string error;
    EXPECT_FALSE(imports.load(path, model, error));
    // The text is what() of the exception thrown when the capped address space refuses an
    // allocation, passed on as the reason.
    EXPECT_EQ(error, "std::bad_alloc");
    EXPECT_TRUE(model.meshes.empty());
}

TEST(ChildImport, AModelCutShortDoesNotComeBack) {
    const std::string bytes = serializeModel(imported(dataDir + "model_names.dae"));
    Model whole;
    ASSERT_TRUE(deserializeModel(bytes.data(), bytes.size(), whole));
    // The step grows with the size: the first 16 lengths are tried one by one, then the stride
    // widens to about a sixteenth. Short prefixes are covered closely without parsing a long model
    // once per byte.
    for (std::size_t size = 0; size < bytes.size(); size += 1 + size / 16) {
        Model model;
        EXPECT_FALSE(deserializeModel(bytes.data(), size, model)) << size << " of " << bytes.size();
    }
    // One extra byte must fail as well, so the reader has to use up its input exactly.
    const std::string longer = bytes + "x";
    Model model;
    EXPECT_FALSE(deserializeModel(longer.data(), longer.size(), model));
}

TEST(ChildImport, BytesInMemoryAreTriedTheSameWay) {
    std::ifstream in(dataDir + "level_importer_crash.dae", std::ios::binary);
    // The parentheses around the first iterator keep the compiler from reading this line as a
    // function declaration.
    const std::string crash((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unopened file would also read as empty, so this stops the test before it judges the wrong
    // bytes.
    ASSERT_FALSE(crash.empty());
    EXPECT_NE(importCrashReason(crash.data(), crash.size(), "dae"), "");
    // The nine characters replaced include both quotes, and the new text is equally long. Only the
    // first match changes, and if there were none, replace would throw instead of passing
    // unnoticed.
    const std::string fixed = std::string(crash).replace(crash.find("count=\"0\""), 9, "count=\"9\"");
    EXPECT_EQ(importCrashReason(fixed.data(), fixed.size(), "dae"), "");
}

} // namespace

namespace {

// Reasons and words from files reach the output through one helper: one line, control bytes shown,
// long text cut with the count of what was left out, never inside a UTF-8 character.
TEST(PrintableText, FileTextBecomesOneShortSafeLine) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t shown;
        std::string expected;
    };
    // The limit applies to the text as shown, while the count in brackets is of source bytes. With
    // a limit of 3, "ab" is kept because the next character needs two bytes; those two and the z
    // make 3 left out. With a limit of 10, two four-character escapes fit and a third would reach
    // 12, so 40 - 2 = 38 remain.
    const Case cases[] = {
        {"plain", "unexpected token <mesh>", 300, "unexpected token <mesh>"},
        {"controls", "a\nb\r\x1b[31m\x7f\t", 300, "a\\x0Ab\\x0D\\x1B[31m\\x7F\\x09"},
        {"cut", std::string(10, 'a') + "bcd", 10, "aaaaaaaaaa\xE2\x80\xA6(3 bytes more)"},
        {"cut before a character", "ab\xC3\xA9z", 3, "ab\xE2\x80\xA6(3 bytes more)"},
        {"UTF-8 kept", "gr\xC3\xBC\xC3\x9F", 300, "gr\xC3\xBC\xC3\x9F"},
        // The escapes count: forty escape bytes do not make a line four times as long.
        {"escapes counted", std::string(40, '\x1b'), 10, "\\x1B\\x1B\xE2\x80\xA6(38 bytes more)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printableText(c.text, c.shown), c.expected);
    }
    // An importer's reason of a hundred kilobytes, quoting the file, as the level's failure shows it.
    const std::string reason = "Collada: unknown element <" + std::string(100000, 'x') + "\n>";
    // The reason is 26 + 100000 + 2 = 100028 bytes long; 99728 left out means 300 were shown. The
    // newline near its end falls in the part that is cut.
    const std::string line = levelLoadFailure("cave.dae", reason);
    EXPECT_LT(line.size(), 400u);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find("(99728 bytes more)"), std::string::npos) << line;
}

} // namespace
