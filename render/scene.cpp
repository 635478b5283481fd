#include "render/scene.h"

#include "framework/material.h"
#include "framework/shader.h"
#include "render/camera.h"
#include "render/geometry.h"
#include "world/level_objects.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The vertex array must be bound already, because it records the buffer and layout set here. The
// component count comes from the element's size, so T has to be nothing but packed floats: a vec3
// gives 12 / 4 = 3.
template <typename T> void uploadAttribute(GLuint& buffer, GLuint location, const std::vector<T>& data) {
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, static_cast<GLint>(sizeof(T) / sizeof(float)), GL_FLOAT, GL_FALSE, 0,
                          nullptr);
}

// The corners of a box carried by a matrix, boxed again.
Box transformedBox(const Box& box, const glm::mat4& matrix) {
    // Starts inside out, so the first corner sets both ends. The three bits of the counter pick
    // the sides: corner 5 (binary 101) takes max x, min y and max z. A turned box comes out larger
    // than its contents, never smaller, so a light test against it can only err towards one light
    // too many.
    Box moved{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(-std::numeric_limits<float>::max())};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                              (corner & 4) ? box.max.z : box.min.z);
        const glm::vec3 world(matrix * glm::vec4(local, 1.0f));
        moved.min = glm::min(moved.min, world);
        moved.max = glm::max(moved.max, world);
    }
    return moved;
}

// A mesh without positions keeps the inside-out starting box, its min above its max.
Box boundsOf(const ModelMesh& mesh) {
    Box box{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(-std::numeric_limits<float>::max())};
    for (const glm::vec3& position : mesh.positions) {
        box.min = glm::min(box.min, position);
        box.max = glm::max(box.max, position);
    }
    return box;
}

// The lighter versions of every chunk: their share of the triangles and the most they may move the
// surface (metres).
constexpr std::array<float, 2> lighterShares{0.5f, 0.25f};
constexpr std::array<float, 2> lighterErrors{0.03f, 0.12f};

// The lights a draw names, packed at the front of the program's lights (the others would add
// exactly nothing). Packed rather than named by index: a software renderer fetches an indexed
// uniform lane by lane, and that lookup cost more than the uploads do.
void useLightList(Shader& shader, const std::vector<PointLight>& sceneLights, const int* lights, int count) {
    shader.use();
    shader.setUniform("useLightIndices", 0);
    const auto& names = pointLightUniformNames();
    int packed = 0;
    for (int k = 0; k < count && packed < static_cast<int>(names.size()); ++k) {
        if (lights[k] < 0 || static_cast<std::size_t>(lights[k]) >= sceneLights.size()) {
            continue;
        }
        const PointLight& light = sceneLights[static_cast<std::size_t>(lights[k])];
        const PointLightUniformNames& name = names[static_cast<std::size_t>(packed++)];
        shader.setUniform(name.color, light.color);
        shader.setUniform(name.position, light.position);
        shader.setUniform(name.attenuation, light.attenuation);
    }
    shader.setUniform("numPointLights", packed);
}

} // namespace

// Built once, on the first call, so the uploads of each frame put no strings together. Entry 2
// holds "pointLights[2].color" and its two siblings.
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

// Collects one bit for each band that a triangle's u range touches, including bands between its
// corners, since u is interpolated across the face. Corners at 1.2, 2.4 and 3.1 cover bands 1 to 3
// and set 2 + 4 + 8 = 14. The margin takes in the neighbour when a corner lies on a border: u =
// 2.0 at all corners sets bands 1 and 2. A mesh without triangles gives 0.
unsigned surfacesOf(const ModelMesh& mesh) {
    // The program's bands: floor(u) clamped to rock (0) .. flame (6).
    constexpr float lastBand = 6.0f;
    constexpr float margin = 1e-3f;
    unsigned surfaces = 0;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        float low = std::numeric_limits<float>::max();
        float high = -std::numeric_limits<float>::max();
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const std::uint32_t index = mesh.indices[t + corner];
            // A corner past the coordinates or without a number: the whole program, as before.
            if (index >= mesh.uvs.size() || !std::isfinite(mesh.uvs[index].x)) {
                return everySurface;
            }
            low = std::min(low, mesh.uvs[index].x);
            high = std::max(high, mesh.uvs[index].x);
        }
        const auto band = [&](float u) {
            return static_cast<int>(std::floor(std::clamp(u, 0.0f, lastBand)));
        };
        for (int b = band(low - margin); b <= band(high + margin); ++b) {
            surfaces |= 1u << b;
        }
    }
    return surfaces;
}

// The hand and the cave get separate parts of the depth buffer that meet at handDepthShare. With a
// depth test where the nearer wins, the hand stays in front of rock that the arm would otherwise
// reach into. The range is global GL state, so whoever changes it must set the full range again
// afterwards.
void useHandDepthRange() {
    glDepthRange(0.0, handDepthShare);
}

void useCaveDepthRange() {
    glDepthRange(handDepthShare, 1.0);
}

void useFullDepthRange() {
    glDepthRange(0.0, 1.0);
}

GpuMesh::GpuMesh(const ModelMesh& mesh, std::shared_ptr<Material> material)
    : GpuMesh(mesh, mesh.indices, std::move(material)) {}

// The index list may be longer than the mesh's own: the level passes its chunks followed by their
// lighter versions, all over the same vertices. indexCount covers the whole list, so such a mesh
// is drawn through drawRange; draw would put every version on top of the others.
GpuMesh::GpuMesh(const ModelMesh& mesh, const std::vector<std::uint32_t>& indices,
                 std::shared_ptr<Material> material)
    : indexCount(static_cast<std::int32_t>(indices.size())), material(std::move(material)) {
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    uploadAttribute(buffers[0], 0, mesh.positions);
    uploadAttribute(buffers[1], 1, mesh.normals);
    uploadAttribute(buffers[2], 2, mesh.uvs);
    uploadAttribute(buffers[3], 3, mesh.tangents);

    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);

    // The vertex array goes first: the element buffer binding belongs to it, and unbinding that
    // buffer while the array is still bound would leave the mesh without indices.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Leaves zeros behind, so the destructor of the emptied mesh deletes nothing and each GL object
// has one owner. The material moves too, which makes draw and drawRange on the emptied mesh do
// nothing.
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

// Both first and count are in indices, not bytes or triangles, and refer to the list given to the
// constructor.
void GpuMesh::drawRange(const glm::mat4& modelMatrix, std::uint32_t first, std::uint32_t count) const {
    if (material) {
        drawWithMaterial(*material, modelMatrix, vertexArray, static_cast<GLsizei>(count), first);
    }
}

SceneRenderer::SceneRenderer(const World& world, std::shared_ptr<Material> rockMaterial,
                             std::shared_ptr<Material> entranceMaterial, Shader& particleProgram,
                             const MaterialForSurfaces& rockMaterialFor)
    : flames(particleProgram, world.sceneEmitters.size()) {
    const std::pair<const Model*, const std::shared_ptr<Material>*> sources[] = {
        {&world.cave, &rockMaterial},
        {&world.entrance, &entranceMaterial},
        {&world.character, &rockMaterial}};
    for (std::size_t i = 0; i < world.sceneLights.size(); ++i) {
        // Collected in rising order, which the merge in drawChunk relies on.
        if (world.sceneLights[i].name == "ArmLight") {
            movingLights.push_back(static_cast<int>(i));
        }
    }
    // Both materials' programs get the lights even when no mesh draws with them, as does every
    // build for a mesh's surfaces.
    const auto addLightingProgram = [this](const std::shared_ptr<Material>& material) {
        // Compared by program, not by material, so two materials sharing a program get its lights
        // uploaded once. The list holds plain pointers: the programs must outlive this object.
        if (material && std::find(lightingPrograms.begin(), lightingPrograms.end(), &material->getShader()) ==
                            lightingPrograms.end()) {
            lightingPrograms.push_back(&material->getShader());
        }
    };
    addLightingProgram(rockMaterial);
    addLightingProgram(entranceMaterial);
    for (std::size_t m = 0; m < models.size(); ++m) {
        const Model& model = *sources[m].first;
        // Only the address is kept. The world's models must stay where they are, with their mesh
        // lists unchanged, as long as this object draws.
        models[m].model = &model;
        models[m].meshes.reserve(model.meshes.size());
        for (std::size_t k = 0; k < model.meshes.size(); ++k) {
            const ModelMesh& mesh = model.meshes[k];
            // Compares the addresses of the two parameters, so the entrance keeps its own material
            // even if both were to point to the same one.
            const bool rock = sources[m].second == &rockMaterial;
            const std::shared_ptr<Material> material =
                rock && rockMaterialFor ? rockMaterialFor(surfacesOf(mesh)) : *sources[m].second;
            addLightingProgram(material);
            if (mesh.followsArm()) {
                // The arm moves these every frame, so they are not chunked and their lights cannot
                // be settled here. The box stays in the mesh's own space and draw carries it along
                // with the arm. Both branches add exactly one GpuMesh per mesh, which keeps k
                // valid in the model's list and in the GPU list alike.
                handMeshes.push_back({m, k, boundsOf(mesh)});
                models[m].meshes.emplace_back(mesh, material);
                continue;
            }
            const ChunkedMesh chunked = splitIntoChunks(mesh, levelChunkSize);
            std::vector<std::uint32_t> indices = chunked.indices;
            for (const MeshChunk& part : chunked.chunks) {
                Chunk chunk{m, k, part, {}, {}};
                for (std::size_t level = 0; level < chunk.lighter.size(); ++level) {
                    // Reads from chunked.indices, because the growing list may move in memory.
                    // With 3000 full indices, a first lighter version of 300 starts at 3000 and
                    // the next one at 3300; both land in the same index buffer as the full chunks.
                    const std::vector<std::uint32_t> lighter =
                        simplifiedTriangles(mesh, chunked.indices.data() + part.firstIndex, part.indexCount,
                                            lighterShares[level], lighterErrors[level]);
                    chunk.lighter[level] = {static_cast<std::uint32_t>(indices.size()),
                                            static_cast<std::uint32_t>(lighter.size())};
                    indices.insert(indices.end(), lighter.begin(), lighter.end());
                }
                for (std::size_t i = 0; i < world.sceneLights.size(); ++i) {
                    const PointLight& light = world.sceneLights[i];
                    const bool moving = std::find(movingLights.begin(), movingLights.end(),
                                                  static_cast<int>(i)) != movingLights.end();
                    // Worked out once, as neither the chunk nor these lights are expected to move;
                    // a light that starts moving has to join movingLights instead. Going through
                    // the lights by index also leaves this list in rising order.
                    if (!moving && lightReachesBox(light.position, light.attenuation.x, part.bounds)) {
                        chunk.staticLights.push_back(static_cast<int>(i));
                    }
                }
                chunks.push_back(std::move(chunk));
            }
            models[m].meshes.emplace_back(mesh, indices, material);
        }
    }
    visible.reserve(chunks.size());
}

void SceneRenderer::draw(const World& world, const Camera& camera) {
    const Frustum frustum = frustumOf(camera.getViewProjection());
    flames.stream(world.sceneEmitters, cullFlames ? &frustum : nullptr);

    useHandDepthRange();
    // The hand's meshes with the lights that reach them where the arm is this frame, in their order.
    const ArmPlacement arm = placeArm(world.player);
    for (const HandMesh& hand : handMeshes) {
        const ModelMesh& mesh = models[hand.model].model->meshes[hand.mesh];
        const GpuMesh& gpuMesh = models[hand.model].meshes[hand.mesh];
        if (models[hand.model].model->isHidden(mesh) || !gpuMesh.getMaterial()) {
            continue;
        }
        const Box bounds = transformedBox(hand.bounds, arm.armMatrix);
        std::array<int, maxUploadedLights> lights{};
        int count = 0;
        for (std::size_t i = 0; i < world.sceneLights.size() && i < maxUploadedLights; ++i) {
            const PointLight& light = world.sceneLights[i];
            if (lightReachesBox(light.position, light.attenuation.x, bounds)) {
                lights[static_cast<std::size_t>(count++)] = static_cast<int>(i);
            }
        }
        useLightList(gpuMesh.getMaterial()->getShader(), world.sceneLights, lights.data(), count);
        gpuMesh.draw(arm.armMatrix);
    }

    useCaveDepthRange();
    const glm::vec3 eye = camera.getPosition();
    visible.clear();
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        const Chunk& chunk = chunks[c];
        const Model& model = *models[chunk.model].model;
        if (model.isHidden(model.meshes[chunk.mesh]) || isOutside(frustum, chunk.part.bounds)) {
            continue;
        }
        visible.emplace_back(distanceSquaredToBox(eye, chunk.part.bounds), c);
    }
    // Nearest first; equal distances keep the chunks' own order, so every run draws alike.
    std::sort(visible.begin(), visible.end());
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (cullLevelBackFaces) {
        glEnable(GL_CULL_FACE);
    }
    drawnChunks = 0;
    drawnTriangles = 0;
    if (boxProgram) {
        drawTestingOcclusion(world, camera);
    } else {
        for (const auto& [distance, c] : visible) {
            drawChunk(world, chunks[c], distance);
        }
        drawnChunks = visible.size();
    }
    if (!culling) {
        glDisable(GL_CULL_FACE);
    }
    flames.drawStreamed(world.sceneEmitters, false);

    useHandDepthRange();
    flames.drawStreamed(world.sceneEmitters, true);
    useFullDepthRange();
    // Every draw above packed its own lights: whoever draws with these programs next gets every
    // light again.
    for (Shader* program : lightingPrograms) {
        uploadLights(*program, world.sceneLights);
        program->setUniform("useLightIndices", 0);
    }
}

void SceneRenderer::primePrograms() {
    useHandDepthRange();
    for (const HandMesh& hand : handMeshes) {
        models[hand.model].meshes[hand.mesh].drawRange(glm::mat4(1.0f), 0, 3);
    }
    useCaveDepthRange();
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if (cullLevelBackFaces) {
        glEnable(GL_CULL_FACE);
    }
    // Chunks are drawn inside a query when rock is tested, and the driver's code differs for that.
    GLuint query = 0;
    if (boxProgram) {
        glGenQueries(1, &query);
    }
    const GpuMesh* primed = nullptr;
    for (const Chunk& chunk : chunks) {
        const GpuMesh& mesh = models[chunk.model].meshes[chunk.mesh];
        if (&mesh == primed) {
            continue; // chunks of a mesh are consecutive
        }
        primed = &mesh;
        if (query != 0) {
            glBeginQuery(GL_ANY_SAMPLES_PASSED, query);
        }
        mesh.drawRange(models[chunk.model].model->meshes[chunk.mesh].modelMatrix, chunk.part.firstIndex, 3);
        if (query != 0) {
            glEndQuery(GL_ANY_SAMPLES_PASSED);
        }
    }
    if (query != 0) {
        glDeleteQueries(1, &query);
    }
    if (!culling) {
        glDisable(GL_CULL_FACE);
    }
    useFullDepthRange();
}

void SceneRenderer::drawChunk(const World& world, const Chunk& chunk, float distanceSquared) {
    const GpuMesh& mesh = models[chunk.model].meshes[chunk.mesh];
    if (!mesh.getMaterial()) {
        return;
    }
    Shader& shader = mesh.getMaterial()->getShader();
    const ModelMesh& source = models[chunk.model].model->meshes[chunk.mesh];
    // The chunk's lights with the moving ones that reach it this frame, in the lights' own order.
    std::array<int, maxUploadedLights> lights{};
    int count = 0;
    std::size_t next = 0;
    const auto add = [&](int index) {
        if (count < static_cast<int>(lights.size()) && index < static_cast<int>(maxUploadedLights)) {
            lights[static_cast<std::size_t>(count++)] = index;
        }
    };
    for (const int moving : movingLights) {
        const PointLight& light = world.sceneLights[static_cast<std::size_t>(moving)];
        if (!lightReachesBox(light.position, light.attenuation.x, chunk.part.bounds)) {
            continue;
        }
        while (next < chunk.staticLights.size() && chunk.staticLights[next] < moving) {
            add(chunk.staticLights[next++]);
        }
        add(moving);
    }
    while (next < chunk.staticLights.size()) {
        add(chunk.staticLights[next++]);
    }

    useLightList(shader, world.sceneLights, lights.data(), count);
    std::pair<std::uint32_t, std::uint32_t> range{chunk.part.firstIndex, chunk.part.indexCount};
    for (std::size_t level = 0; level < chunk.lighter.size(); ++level) {
        if (distanceSquared > lighterBeyond[level] * lighterBeyond[level]) {
            range = chunk.lighter[level];
        }
    }
    mesh.drawRange(source.modelMatrix, range.first, range.second);
    drawnTriangles += range.second / 3;
}

SceneRenderer::~SceneRenderer() {
    // Frees the box buffers and queries if there are any, so the GL context must still be current.
    setOcclusionTesting(nullptr);
}

void SceneRenderer::setOcclusionTesting(Shader* program) {
    if (program && !boxProgram) {
        // Every chunk's box in world space, eight corners each; a frame's boxes are then one draw
        // whose indices name the corners of the boxes it tests.
        const glm::vec3 corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
        std::vector<glm::vec3> placed;
        placed.reserve(chunks.size() * 8);
        for (const Chunk& chunk : chunks) {
            const Box& box = chunk.part.bounds;
            for (const glm::vec3& corner : corners) {
                placed.push_back(box.min + corner * (box.max - box.min));
            }
        }
        glGenVertexArrays(1, &boxArray);
        glBindVertexArray(boxArray);
        glGenBuffers(static_cast<GLsizei>(boxBuffers.size()), boxBuffers.data());
        glBindBuffer(GL_ARRAY_BUFFER, boxBuffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(placed.size() * sizeof(glm::vec3)),
                     placed.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, boxBuffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(chunks.size() * boxIndexCount * sizeof(GLuint)), nullptr,
                     GL_STREAM_DRAW);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Which boxes showed: written by the box program, nothing showing to begin with.
        boxesShowing.assign(chunks.size(), 0);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, boxBuffers[2]);
        glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(boxesShowing.size() * sizeof(GLuint)),
                     boxesShowing.data(), GL_DYNAMIC_READ);
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
        boxIndices.assign(chunks.size() * boxIndexCount, 0);
        drawQueries.assign(chunks.size(), 0);
        glGenQueries(static_cast<GLsizei>(chunks.size()), drawQueries.data());
        // Nothing has shown yet: the first frame tests every box.
        showed.assign(chunks.size(), 0);
        drawQueried.assign(chunks.size(), 0);
        answeredFrame.assign(chunks.size(), 0);
        occlusionFrame = 0;
        untested.reserve(chunks.size());
        showing.reserve(chunks.size());
        lastEyeKnown = false;
    } else if (!program && boxProgram) {
        glDeleteQueries(static_cast<GLsizei>(drawQueries.size()), drawQueries.data());
        glDeleteBuffers(static_cast<GLsizei>(boxBuffers.size()), boxBuffers.data());
        glDeleteVertexArrays(1, &boxArray);
        boxArray = 0;
        boxBuffers = {};
    }
    boxProgram = program;
}

void SceneRenderer::testBoxes(const Camera& camera,
                              const std::vector<std::pair<float, std::size_t>>& tested) {
    // The boxes against the depth drawn so far, writing nothing.
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glDisable(GL_CULL_FACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    // Whole faces even in the wireframe view: a box drawn as lines would hide what it holds.
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // All the boxes in one draw: a query for each box cost a software renderer more than it saved.
    constexpr std::uint8_t faces[boxIndexCount] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 2, 6, 0, 6, 4,
                                                   1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6};
    std::size_t count = 0;
    for (const auto& [distance, c] : tested) {
        for (const std::uint8_t corner : faces) {
            boxIndices[count++] = static_cast<GLuint>(8 * c + corner);
        }
    }
    boxProgram->use();
    boxProgram->setUniform("viewProjMatrix", camera.getViewProjection());
    glBindVertexArray(boxArray);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(GLuint)),
                    boxIndices.data());
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, boxBuffers[2]);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(polygonMode[0]));
    if (culling) {
        glEnable(GL_CULL_FACE);
    }
    // Waits for the drawing so far: a software renderer has no other work to overlap it with.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, boxBuffers[2]);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0,
                       static_cast<GLsizeiptr>(boxesShowing.size() * sizeof(GLuint)), boxesShowing.data());
    // Cleared now the drawing is done, so the clear waits for nothing.
    glClearBufferData(GL_SHADER_STORAGE_BUFFER, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

void SceneRenderer::drawTestingOcclusion(const World& world, const Camera& camera) {
    // Within this distance of its box the near plane may cut the box: such a chunk is always drawn.
    constexpr float nearBox = 1.0f;
    const glm::vec3 eye = camera.getPosition();
    // Last frame's answers belong to where the eye was: after a jump (a new run, a new view) every
    // box is tested, as on the first frame.
    const bool jumped = !lastEyeKnown || glm::distance(eye, lastEye) > occlusionJump;
    lastEye = eye;
    lastEyeKnown = true;
    ++occlusionFrame;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        if (drawQueried[c]) {
            // Last frame's draw finished with the frame: its answer waits for nothing.
            GLuint any = 0;
            glGetQueryObjectuiv(drawQueries[c], GL_QUERY_RESULT, &any);
            showed[c] = any != 0 ? 1 : 0;
            answeredFrame[c] = occlusionFrame - 1;
            drawQueried[c] = 0;
        }
        // An answer from long ago (the chunk was out of view since) is tested again: it may lie
        // behind other rock by now. So is every answer after a jump.
        if (jumped || occlusionFrame - answeredFrame[c] > occlusionAnswerFrames) {
            showed[c] = 0;
        }
    }
    const auto drawAndAsk = [&](float distance, std::size_t c) {
        glBeginQuery(GL_ANY_SAMPLES_PASSED, drawQueries[c]);
        drawChunk(world, chunks[c], distance);
        glEndQuery(GL_ANY_SAMPLES_PASSED);
        drawQueried[c] = 1;
        ++drawnChunks;
    };
    untested.clear();
    for (const auto& [distance, c] : visible) {
        if (showed[c] || distance < nearBox * nearBox) {
            drawAndAsk(distance, c);
        } else {
            untested.emplace_back(distance, c);
        }
    }
    // When many boxes show at once (the first frame, a hall opening up) the nearer chunks' rock
    // hides most of the farther ones: a few of the nearest are drawn and the rest tested again
    // behind them, twice as many drawn each round. A frame then costs about what its neighbours do.
    std::size_t roundSize = occlusionFirstRound;
    for (int round = 1; !untested.empty(); ++round, roundSize *= 2) {
        testBoxes(camera, untested);
        showing.clear();
        for (const auto& entry : untested) {
            if (boxesShowing[entry.second] != 0) {
                showing.push_back(entry);
            }
        }
        const bool lastRound = round == occlusionRounds || showing.size() <= occlusionManyShowing;
        const std::size_t now = lastRound ? showing.size() : std::min(roundSize, showing.size());
        for (std::size_t i = 0; i < now; ++i) {
            drawAndAsk(showing[i].first, showing[i].second);
        }
        untested.assign(showing.begin() + static_cast<std::ptrdiff_t>(now), showing.end());
    }
}
