#pragma once

#include "render/flames.h"
#include "render/level_chunks.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Material;
class Model;
class Shader;
struct ModelMesh;
struct PointLight;
struct World;

// The lighting programs hold this many point lights; lights beyond them are not uploaded.
constexpr std::size_t maxUploadedLights = 64;

struct PointLightUniformNames {
    std::string color;
    std::string position;
    std::string attenuation;
};

// "pointLights[i].color", ".position", ".attenuation" for every uploadable index, built once.
const std::array<PointLightUniformNames, maxUploadedLights>& pointLightUniformNames();

// Uploads every light (as many as the program holds) and their full count to a lighting program.
void uploadLights(Shader& shader, const std::vector<PointLight>& lights);

// The surfaces of the procedural program a mesh shows, a bit each (bit k: the band floor(u) = k,
// clamped to 0 .. 6 as the program clamps it). Every band a triangle's u passes through counts,
// with a hair's margin for the interpolation's rounding.
unsigned surfacesOf(const ModelMesh& mesh);
constexpr unsigned everySurface = 0x7fu;
// The material that draws meshes with these surfaces.
using MaterialForSurfaces = std::function<std::shared_ptr<Material>(unsigned surfaces)>;

// One level mesh on the GPU, with the material it is drawn with. Attribute locations: 0 position,
// 1 normal, 2 texture coordinate, 3 tangent.
class GpuMesh {
public:
    GpuMesh(const ModelMesh& mesh, std::shared_ptr<Material> material);
    // With the mesh's triangles in another order (its chunks one after another).
    GpuMesh(const ModelMesh& mesh, const std::vector<std::uint32_t>& indices,
            std::shared_ptr<Material> material);
    ~GpuMesh();
    GpuMesh(GpuMesh&& other) noexcept;
    GpuMesh& operator=(GpuMesh&&) = delete;
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // Makes the material's program current, sets modelMatrix, normalMatrix and the material's own
    // uniforms, and draws.
    void draw(const glm::mat4& modelMatrix) const;
    // The same for `count` indices from `first`.
    void drawRange(const glm::mat4& modelMatrix, std::uint32_t first, std::uint32_t count) const;

    GLuint vertexArrayId() const { return vertexArray; }
    GLuint bufferId(int attribute) const { return buffers[static_cast<std::size_t>(attribute)]; }
    GLuint indexBufferId() const { return indexBuffer; }
    const std::shared_ptr<Material>& getMaterial() const { return material; }

private:
    GLuint vertexArray = 0;
    std::array<GLuint, 4> buffers{}; // position, normal, uv, tangent
    GLuint indexBuffer = 0;
    std::int32_t indexCount = 0;
    std::shared_ptr<Material> material;
};

class Camera;

// The player's arm and lantern are drawn as first-person games draw their view models: with the
// same projection but in a depth range of their own, in front of the whole cave's. However close
// the player stands to a wall, the hand never sinks into it. The hand's share of the depth buffer
// is small; the cave keeps nearly all its precision.
constexpr double handDepthShare = 1.0 / 32.0;
// The depth range the hand and its flame are drawn in, and the one the cave is drawn in.
void useHandDepthRange();
void useCaveDepthRange();
// Back to the whole range, for what is drawn after the scene.
void useFullDepthRange();

// The fast picture draws the level's chunks from their lighter versions: half the triangles from
// this distance of the chunk's box on (metres), a quarter from the next. Near the eye a lighter
// chunk's corners move the light across it visibly, so the near ones stay whole (about 3 % of the
// processor time of a fast frame).
constexpr float fastHalfBeyond = 10.0f;
constexpr float fastQuarterBeyond = 25.0f;

// Rock hidden behind rock: when more boxes than this show at once, the nearest this many are drawn
// and the rest tested again behind them, in up to this many rounds (each a test of the boxes left,
// twice as many drawn the next); an eye that moved further than this (metres) since the last frame
// tests every box again.
constexpr std::size_t occlusionManyShowing = 24;
constexpr std::size_t occlusionFirstRound = 16;
constexpr int occlusionRounds = 3;
constexpr float occlusionJump = 3.0f;
// A chunk's answer holds this many frames out of view (a turn back and forth); then it is tested.
constexpr std::uint32_t occlusionAnswerFrames = 8;

// The level as the renderer holds it: the GPU meshes of the world's three models and its flames.
// The cave and the entrance are drawn in chunks: chunks out of view are skipped, the rest go nearest
// first (the rasteriser then shades fewer hidden fragments), each lit by only the lights that reach it.
class SceneRenderer {
public:
    // Uploads the world's models: the cave and the character with `rockMaterial`, the entrance with
    // `entranceMaterial`. The particles program must outlive the renderer.
    // With `rockMaterialFor`, each mesh of the cave and the character is drawn with the material
    // it gives for the mesh's surfaces instead.
    SceneRenderer(const World& world, std::shared_ptr<Material> rockMaterial,
                  std::shared_ptr<Material> entranceMaterial, Shader& particleProgram,
                  const MaterialForSurfaces& rockMaterialFor = {});

    // Into the bound framebuffer, seen by `camera`: the lights into each lighting program, the
    // meshes in the player's hand, the level (taken keys left out), the torches' flames and last the
    // lantern's flame. The hand goes first, in front of everything, so the rock it hides is never
    // shaded. Leaves the whole depth range in use.
    void draw(const World& world, const Camera& camera);

    // A triangle of every mesh drawn the way draw() draws it, each with its own program, into the
    // bound framebuffer with the scene's state: the driver then builds the code for every program
    // and state of the level before play, not on the frame where a mesh first comes into view. The
    // picture it leaves is nobody's (the next draw clears the target); the chunks' answers stay.
    void primePrograms();

    const std::vector<GpuMesh>& meshesOf(int model) const {
        return models[static_cast<std::size_t>(model)].meshes;
    }
    const FlameRenderer& flameRenderer() const { return flames; }
    // Chunks drawn by the last draw.
    std::size_t chunksDrawn() const { return drawnChunks; }
    // Chunks in view (inside the frustum) and the level's triangles drawn by the last draw.
    std::size_t chunksInView() const { return visible.size(); }
    std::size_t trianglesDrawn() const { return drawnTriangles; }
    // The level's triangles that face away from the eye are skipped. Every surface of the level is
    // closed and faces into the air, so from anywhere the player can stand a back face lies behind
    // a front one: the picture stays the same and the rasteriser sets up a quarter fewer triangles.
    void setLevelBackFaceCulling(bool on) { cullLevelBackFaces = on; }
    // Chunks whose box is further than these distances (metres) are drawn from their lighter
    // versions: half the triangles, then a quarter. Endless (the default) draws every chunk whole.
    void setLighterChunksBeyond(float half, float quarter) { lighterBeyond = {half, quarter}; }
    // With a program (occlusion_box: positions at location 0, viewProjMatrix, and a storage
    // buffer at binding 0 where a box's pixel that passes the depth test marks its box), chunks in
    // view that showed nothing last frame are first tested by their boxes against the depth drawn so
    // far, and drawn only when some of the box shows: rock behind rock costs nothing. The test is
    // in the same frame, so nothing ever appears late. Null (the default) draws every chunk in view.
    void setOcclusionTesting(Shader* boxProgram);
    // Flames whose puffs all lie out of view are neither uploaded nor drawn; the picture stays the
    // same to the bit. Off by default.
    void setFlameCulling(bool on) { cullFlames = on; }
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

private:
    struct UploadedModel {
        const Model* model = nullptr;
        std::vector<GpuMesh> meshes;
    };
    struct Chunk {
        std::size_t model = 0;
        std::size_t mesh = 0;
        MeshChunk part;
        // The lighter versions' index runs, after the whole chunks in the same index buffer.
        std::array<std::pair<std::uint32_t, std::uint32_t>, 2> lighter{};
        std::vector<int> staticLights; // indices into the world's lights, in their order
    };

    void drawChunk(const World& world, const Chunk& chunk, float distanceSquared);

    // Cave, entrance, character.
    std::array<UploadedModel, 3> models;
    std::vector<Shader*> lightingPrograms; // each once
    std::vector<Chunk> chunks;
    // Lights that move (the lantern): tested against each chunk every frame.
    std::vector<int> movingLights;
    // Meshes that move with the player, drawn whole with the lights that reach them.
    struct HandMesh {
        std::size_t model = 0;
        std::size_t mesh = 0;
        Box bounds; // in the arm's own space
    };
    std::vector<HandMesh> handMeshes;
    // The chunks of this frame, sized once.
    std::vector<std::pair<float, std::size_t>> visible;
    FlameRenderer flames;
    bool cullLevelBackFaces = false;
    bool cullFlames = false;
    std::size_t drawnChunks = 0;
    std::size_t drawnTriangles = 0;
    // Occlusion testing: every chunk's box (corners, this frame's indices, which boxes showed), a
    // query per chunk for its own draw (read the next frame) and whether each chunk showed when
    // last drawn.
    void drawTestingOcclusion(const World& world, const Camera& camera);
    static constexpr std::size_t boxIndexCount = 36;
    Shader* boxProgram = nullptr;
    GLuint boxArray = 0;
    std::array<GLuint, 3> boxBuffers{};
    std::vector<GLuint> boxIndices;
    std::vector<GLuint> boxesShowing;
    std::vector<GLuint> drawQueries;
    std::vector<unsigned char> showed;
    std::vector<unsigned char> drawQueried;
    // The frame each chunk's answer is from, counted by the tests.
    std::vector<std::uint32_t> answeredFrame;
    std::uint32_t occlusionFrame = 0;
    std::vector<std::pair<float, std::size_t>> untested;
    std::vector<std::pair<float, std::size_t>> showing;
    // Where the eye was at the last test: answers from further away are not trusted.
    glm::vec3 lastEye{0.0f};
    bool lastEyeKnown = false;
    // Marks in boxesShowing the boxes of `tested` that show against the depth drawn so far.
    void testBoxes(const Camera& camera, const std::vector<std::pair<float, std::size_t>>& tested);
    std::array<float, 2> lighterBeyond{INFINITY, INFINITY};
};
