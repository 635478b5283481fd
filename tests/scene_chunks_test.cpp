// The level drawn in chunks: each chunk out of view skipped, the rest nearest first, each lit by
// only the lights that reach it. The picture must be the one of drawing everything whole with
// every light, down to the last bit of both float outputs.
#include "framework/material.h"
#include "framework/shader.h"
#include "framework/texture.h"
#include "render/bloom.h"
#include "render/camera.h"
#include "render/level_chunks.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "support/gl_context.h"
#include "support/level_route.h"
#include "world/level_objects.h"
#include "world/tuning.h"
#include "world/world.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

ModelMesh triangles(const std::vector<glm::vec3>& corners) {
    ModelMesh mesh;
    mesh.positions = corners;
    for (std::uint32_t i = 0; i < corners.size(); ++i) {
        mesh.indices.push_back(i);
    }
    mesh.indexCount = static_cast<std::int32_t>(mesh.indices.size());
    return mesh;
}

TEST(LevelChunks, EveryTriangleOnceInItsCellInItsOwnOrderInsideTheBox) {
    // Three triangles in the cell at the origin, one 10 m along x, one below; a left-over index.
    ModelMesh mesh = triangles({{0, 0, 0},
                                {1, 0, 0},
                                {0, 0, 1},
                                {10, 0, 0},
                                {11, 0, 0},
                                {10, 1, 0},
                                {2, 0, 2},
                                {3, 0, 2},
                                {2, 1, 2},
                                {0, -9, 0},
                                {1, -9, 0},
                                {0, -9, 1},
                                {4, 4, 4},
                                {5, 5, 5},
                                {5.9f, 1, 5}});
    mesh.indices.push_back(0);
    const ChunkedMesh chunked = splitIntoChunks(mesh, 6.0f);
    ASSERT_EQ(chunked.chunks.size(), 3u);
    ASSERT_EQ(chunked.indices.size(), 15u);
    std::multiset<std::uint32_t> all(chunked.indices.begin(), chunked.indices.end());
    EXPECT_EQ(all, std::multiset<std::uint32_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    for (const MeshChunk& chunk : chunked.chunks) {
        std::uint32_t previousTriangle = 0;
        for (std::uint32_t i = chunk.firstIndex; i < chunk.firstIndex + chunk.indexCount; ++i) {
            const glm::vec3 p = mesh.positions[chunked.indices[i]];
            EXPECT_TRUE(glm::all(glm::lessThanEqual(chunk.bounds.min, p)) &&
                        glm::all(glm::lessThanEqual(p, chunk.bounds.max)));
            if (i % 3 == 0) {
                EXPECT_GE(chunked.indices[i], previousTriangle)
                    << "triangles keep their order within a chunk";
                previousTriangle = chunked.indices[i];
            }
        }
    }
    // The cell at the origin holds the first, third and last triangle.
    const auto origin = std::find_if(chunked.chunks.begin(), chunked.chunks.end(),
                                     [](const MeshChunk& c) { return c.indexCount == 9; });
    ASSERT_NE(origin, chunked.chunks.end());
    EXPECT_EQ(std::vector<std::uint32_t>(chunked.indices.begin() + origin->firstIndex,
                                         chunked.indices.begin() + origin->firstIndex + 9),
              (std::vector<std::uint32_t>{0, 1, 2, 6, 7, 8, 12, 13, 14}));

    // A small mesh stays as it was.
    const ModelMesh key = triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}});
    const ChunkedMesh whole = splitIntoChunks(key, 6.0f);
    EXPECT_EQ(whole.indices, key.indices);
    ASSERT_EQ(whole.chunks.size(), 1u);
}

// The integer part of u picks a mesh's surface per pixel; a program built for the surfaces the
// mesh has must cover every pixel of it.
TEST(MeshSurfaces, EveryBandATriangleSpansCountsClampedAsTheProgramClampsIt) {
    struct Case {
        const char* name;
        std::vector<float> us; // u of each corner, three a triangle
        unsigned surfaces;
    };
    const Case cases[] = {
        {"rock alone", {0.1f, 0.5f, 0.9f, 0.0f, 0.3f, 0.2f}, 0x01u},
        {"a triangle of gold and one of cloth", {3.2f, 3.5f, 3.9f, 4.0f, 4.5f, 4.1f}, 0x18u},
        {"a triangle across three bands shows the one between", {0.5f, 2.5f, 0.5f}, 0x07u},
        {"below zero is rock, above six flame", {-3.0f, -0.5f, -1.0f, 9.0f, 7.5f, 6.2f}, 0x41u},
        {"u just short of a band's end may round into the next", {1.2f, 1.9999f, 1.5f}, 0x06u},
        {"no triangles", {}, 0x00u},
        {"a corner without a number draws with every surface", {0.5f, std::nanf(""), 0.5f}, everySurface},
        {"nor with an endless one", {0.5f, INFINITY, 0.5f}, everySurface},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelMesh mesh = triangles(std::vector<glm::vec3>(c.us.size(), glm::vec3(0.0f)));
        for (float u : c.us) {
            mesh.uvs.emplace_back(u, 0.5f);
        }
        EXPECT_EQ(surfacesOf(mesh), c.surfaces);
    }
    ModelMesh broken = triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    broken.uvs = {{3.5f, 0.0f}};
    EXPECT_EQ(surfacesOf(broken), everySurface) << "an index past the texture coordinates";
}

TEST(LevelChunks, LightReachesABoxWithinItsReach) {
    const Box box{{0, 0, 0}, {2, 2, 2}};
    struct Case {
        const char* name;
        glm::vec3 light;
        float reach;
        bool reaches;
    };
    const Case cases[] = {
        {"inside", {1, 1, 1}, 0.5f, true},
        {"exactly at the reach from a face", {5, 1, 1}, 3.0f, true},
        {"just beyond a face", {5.01f, 1, 1}, 3.0f, false},
        {"beyond a corner, within the reach of each axis", {4, 4, 4}, 3.0f, false},
        {"no reach lights nothing", {1, 1, 1}, 0.0f, false},
        {"a broken reach lights nothing", {1, 1, 1}, std::nanf(""), false},
        {"an endless reach lights everything", {900, 0, 0}, INFINITY, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lightReachesBox(c.light, c.reach, box), c.reaches) << c.name;
    }
}

TEST(LevelChunks, BoxesOutOfViewAreSkipped) {
    // Looking along -z from the origin with a 90 degree view, 0.1 to 100 m.
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    const Frustum frustum = frustumOf(glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 100.0f) * view);
    struct Case {
        const char* name;
        Box box;
        bool outside;
    };
    const Case cases[] = {
        {"ahead", {{-1, -1, -6}, {1, 1, -4}}, false},
        {"behind", {{-1, -1, 4}, {1, 1, 6}}, true},
        {"far to the right", {{20, -1, -6}, {22, 1, -4}}, true},
        {"around the eye", {{-1, -1, -1}, {1, 1, 1}}, false},
        {"beyond the far plane", {{-1, -1, -300}, {1, 1, -200}}, true},
        {"straddling the edge of the view", {{5, -1, -6}, {7, 1, -4}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOutside(frustum, c.box), c.outside) << c.name;
    }
}

// A gently rolling patch of n x n squares in the xz plane, every corner its own vertex as the
// importer gives them; `creased` gives the two triangles of each square normals of their own.
ModelMesh rollingPatch(int n, bool creased) {
    ModelMesh mesh;
    const auto place = [](int x, int z) {
        return glm::vec3(static_cast<float>(x), 0.02f * std::sin(0.7f * static_cast<float>(x + 2 * z)),
                         static_cast<float>(z));
    };
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const glm::ivec2 corners[2][3] = {{{x, z}, {x, z + 1}, {x + 1, z}},
                                              {{x + 1, z}, {x, z + 1}, {x + 1, z + 1}}};
            for (int half = 0; half < 2; ++half) {
                for (const glm::ivec2& c : corners[half]) {
                    mesh.indices.push_back(static_cast<std::uint32_t>(mesh.positions.size()));
                    mesh.positions.push_back(place(c.x, c.y));
                    mesh.normals.push_back(creased && half ? glm::vec3(0.1f, 1.0f, 0.0f)
                                                           : glm::vec3(0, 1, 0));
                    mesh.uvs.emplace_back(static_cast<float>(c.x) / n, static_cast<float>(c.y) / n);
                }
            }
        }
    }
    mesh.indexCount = static_cast<std::int32_t>(mesh.indices.size());
    return mesh;
}

// The edges that only one triangle has, by their corners' places.
std::multiset<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>>
openEdges(const ModelMesh& mesh, const std::vector<std::uint32_t>& indices) {
    using Place = std::tuple<float, float, float>;
    std::map<std::pair<Place, Place>, int> count;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 a = mesh.positions[indices[i + k]], b = mesh.positions[indices[i + (k + 1) % 3]];
            Place pa{a.x, a.y, a.z}, pb{b.x, b.y, b.z};
            ++count[{std::min(pa, pb), std::max(pa, pb)}];
        }
    }
    std::multiset<std::pair<Place, Place>> open;
    for (const auto& [edge, n] : count) {
        if (n == 1) {
            open.insert(edge);
        }
    }
    return open;
}

TEST(LevelChunks, LighterVersionsKeepTheirEdgesAndOnlyTheMeshesOwnCorners) {
    const ModelMesh patch = rollingPatch(12, false);
    const std::vector<std::uint32_t>& whole = patch.indices;
    for (const float share : {0.5f, 0.25f}) {
        SCOPED_TRACE(share);
        const std::vector<std::uint32_t> lighter =
            simplifiedTriangles(patch, whole.data(), whole.size(), share, 0.05f);
        ASSERT_EQ(lighter.size() % 3, 0u);
        EXPECT_LE(lighter.size(), static_cast<std::size_t>(static_cast<float>(whole.size()) * share) + 3)
            << "a surface this smooth reaches its share";
        EXPECT_GT(lighter.size(), 0u);
        for (const std::uint32_t index : lighter) {
            ASSERT_LT(index, patch.positions.size());
        }
        // The rim stays exactly where it was: the chunk beside it, drawn whole or not, meets it.
        EXPECT_EQ(openEdges(patch, lighter), openEdges(patch, whole));
    }
    // Corners at one place with normals of their own (a crease): nothing is merged across it.
    const ModelMesh creased = rollingPatch(6, true);
    EXPECT_EQ(simplifiedTriangles(creased, creased.indices.data(), creased.indices.size(), 0.5f, 0.05f),
              creased.indices);
    // A run with nothing but slivers comes back as it is.
    const ModelMesh slivers = triangles({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(simplifiedTriangles(slivers, slivers.indices.data(), 3, 0.5f, 0.05f), slivers.indices);
}

// The shipped level drawn both ways into the float scene target.
class ChunkedPicture : public GlSuite {
protected:
    static constexpr int width = 160;
    static constexpr int height = 100;

    void SetUp() override {
        GlSuite::SetUp();
        std::string error;
        const std::string meshes = std::string(PELLIX_SOURCE_DIR) + "/assets/meshes/";
        ASSERT_TRUE(world.cave.load(meshes + "cave_system_with_door.dae", error)) << error;
        ASSERT_TRUE(world.character.load(meshes + "tobolt.dae", error)) << error;
        ASSERT_TRUE(world.entrance.load(meshes + "entrance_1.dae", error)) << error;
        gatherLights(world);
        for (int i = 0; i < 60; ++i) {
            updateEmitters(world, 1.0f / 60.0f);
        }
        procedural = Shader::create("assets/shaders/procedural.vert", "assets/shaders/procedural.frag");
        normal = Shader::create("assets/shaders/normal.vert", "assets/shaders/normal.frag");
        particles = Shader::create("assets/shaders/particles.vert", "assets/shaders/particles.frag");
        blur = Shader::create("assets/shaders/blur.vert", "assets/shaders/blur.frag");
        compose = Shader::create("assets/shaders/bloom_final.vert", "assets/shaders/bloom_final.frag");
        rock = Material::create(procedural, look::rockCoefficients, look::rockSpecularAlpha);
        entrance = TextureMaterial::create(normal, look::brickCoefficients, look::brickSpecularAlpha,
                                           Texture::create("assets/textures/brick.dds"),
                                           Texture::create("assets/textures/brick_n.dds"));
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
    }

    void look(const glm::vec3& eye, float yaw) {
        setYaw(world.player, yaw);
        turnPlayer(world.player, 0, 0, eye, 0.0f);
        world.player.moving = true;
        placeArmLight(world);
        camera.follow(world.player);
        for (Shader* program : {procedural.get(), normal.get(), particles.get()}) {
            setCameraUniforms(*program, camera, false, width, height, RendererSettings{});
        }
        for (const auto& [surfaces, material] : rockBySurfaces) {
            setCameraUniforms(material->getShader(), camera, false, width, height, RendererSettings{});
        }
    }

    // The rock material with the procedural program built for these surfaces alone, as the game's.
    std::shared_ptr<Material> rockFor(unsigned surfaces) {
        std::shared_ptr<Material>& material = rockBySurfaces[surfaces];
        if (!material) {
            const std::string defines = "#define SURFACES " + std::to_string(surfaces) + "\n";
            material = Material::create(Shader::create("assets/shaders/procedural.vert",
                                                       "assets/shaders/procedural.frag", defines.c_str()),
                                        look::rockCoefficients, look::rockSpecularAlpha);
        }
        return material;
    }

    std::vector<float> readScene(Bloom& bloom) {
        std::vector<float> pixels;
        for (int output = 0; output < 2; ++output) {
            std::vector<float> one(static_cast<std::size_t>(width) * height * 4);
            glBindTexture(GL_TEXTURE_2D, bloom.colourBufferId(output));
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, one.data());
            pixels.insert(pixels.end(), one.begin(), one.end());
        }
        return pixels;
    }

    // Every mesh whole, every light, model by model, as the level was drawn before it had chunks:
    // the hand first in its own depth range, then the level, the torches' flames, the lantern's.
    void drawWhole() {
        for (Shader* program : {procedural.get(), normal.get()}) {
            uploadLights(*program, world.sceneLights);
            program->setUniform("useLightIndices", 0);
        }
        wholeFlames->stream(world.sceneEmitters);
        const ArmPlacement arm = placeArm(world.player);
        const std::pair<const Model*, std::shared_ptr<Material>> models[] = {
            {&world.cave, rock}, {&world.entrance, entrance}, {&world.character, rock}};
        for (const bool hand : {true, false}) {
            hand ? useHandDepthRange() : useCaveDepthRange();
            for (const auto& [model, material] : models) {
                for (const ModelMesh& mesh : model->meshes) {
                    if (!model->isHidden(mesh) && mesh.followsArm() == hand) {
                        GpuMesh(mesh, material).draw(hand ? arm.armMatrix : mesh.modelMatrix);
                    }
                }
            }
        }
        wholeFlames->drawStreamed(world.sceneEmitters, false);
        useHandDepthRange();
        wholeFlames->drawStreamed(world.sceneEmitters, true);
        useFullDepthRange();
    }

    World world;
    std::shared_ptr<Shader> procedural, normal, particles, blur, compose;
    std::shared_ptr<Material> rock;
    std::map<unsigned, std::shared_ptr<Material>> rockBySurfaces;
    std::shared_ptr<TextureMaterial> entrance;
    Camera camera{60.0f, static_cast<float>(width) / height, 0.1f, 100.0f};
    std::unique_ptr<FlameRenderer> wholeFlames;
};

TEST_F(ChunkedPicture, SameFloatsAsEverythingWholeWithEveryLight) {
    std::vector<RouteWaypoint> route;
    std::string error;
    ASSERT_TRUE(readRoute(std::string(PELLIX_SOURCE_DIR) + "/tests/data/route.txt", route, error)) << error;
    Bloom bloom(width, height, *blur, *compose);
    SceneRenderer scene(world, rock, entrance, *particles);
    // Each mesh drawn by the program built for its own surfaces (the other surfaces' code left
    // out) must come out the same too.
    testing::internal::CaptureStdout();
    SceneRenderer bySurfaces(world, rock, entrance, *particles,
                             [this](unsigned surfaces) { return rockFor(surfaces); });
    testing::internal::GetCapturedStdout();
    EXPECT_GT(rockBySurfaces.size(), 3u) << "rock, the keys, the torches, the arm: each its own build";
    EXPECT_EQ(rockBySurfaces.count(1u), 1u) << "the rock alone";
    wholeFlames = std::make_unique<FlameRenderer>(*particles, world.sceneEmitters.size());
    world.cave.collectKey1();

    // The start, a stretch of the way looking back, and the first key.
    const std::pair<std::size_t, float> views[] = {
        {0, 0.0f}, {route.size() / 3, 200.0f}, {route.size() / 2, 35.0f}};
    for (const auto& [stop, yaw] : views) {
        SCOPED_TRACE(stop);
        look(route[stop].floor + glm::vec3(0.0f, 3.1f, 0.0f), yaw);
        glEnable(GL_BLEND); // left on by the flames of the frame before, as in the game
        bloom.bindSceneTarget();
        scene.draw(world, camera);
        const std::vector<float> chunked = readScene(bloom);
        EXPECT_LT(scene.chunksDrawn(), 400u) << "chunks out of view are skipped";

        bloom.bindSceneTarget();
        bySurfaces.draw(world, camera);
        const std::vector<float> surfaceBuilds = readScene(bloom);

        bloom.bindSceneTarget();
        drawWhole();
        const std::vector<float> whole = readScene(bloom);

        std::size_t differing = 0;
        std::size_t differingBySurfaces = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            differing += std::memcmp(&whole[i], &chunked[i], sizeof(float)) != 0;
            differingBySurfaces += std::memcmp(&whole[i], &surfaceBuilds[i], sizeof(float)) != 0;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(differingBySurfaces, 0u);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Where the player's eye goes along the escape: every few metres of the walking route and every
// point of the walkable floor, 3.1 m above the floor, where the player's body fits (the eye keeps
// the body's radius from everything the player collides with).
std::vector<glm::vec3> eyesAlongTheEscape(const World& world) {
    std::vector<RouteWaypoint> route;
    std::vector<glm::vec3> floor;
    std::string error;
    EXPECT_TRUE(readRoute(std::string(PELLIX_SOURCE_DIR) + "/tests/data/route.txt", route, error)) << error;
    EXPECT_TRUE(
        readFloorPoints(std::string(PELLIX_SOURCE_DIR) + "/tests/data/route_floor_points.txt", floor, error))
        << error;
    const glm::vec3 eyeHeight(0.0f, 3.1f, 0.0f);
    std::vector<glm::vec3> eyes;
    for (std::size_t i = 1; i < route.size(); ++i) {
        const glm::vec3 a = route[i - 1].floor, b = route[i].floor;
        const int steps = std::max(1, static_cast<int>(glm::length(b - a) / 4.0f));
        for (int s = 0; s < steps; ++s) {
            eyes.push_back(glm::mix(a, b, static_cast<float>(s) / static_cast<float>(steps)) + eyeHeight);
        }
    }
    for (const glm::vec3& point : floor) {
        eyes.push_back(point + eyeHeight);
    }
    const auto fits = [&](const glm::vec3& eye) {
        for (const Model* model : {&world.cave, &world.entrance}) {
            for (const ModelMesh& mesh : model->meshes) {
                for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                    const glm::vec3 nearest = closestPointOnTriangle(eye, mesh.positions[mesh.indices[i]],
                                                                     mesh.positions[mesh.indices[i + 1]],
                                                                     mesh.positions[mesh.indices[i + 2]]);
                    if (glm::length(nearest - eye) < tuning::playerRadius) {
                        return false;
                    }
                }
            }
        }
        return true;
    };
    eyes.erase(std::remove_if(eyes.begin(), eyes.end(), [&](const glm::vec3& eye) { return !fits(eye); }),
               eyes.end());
    return eyes;
}

// The fast picture skips the level's back faces. Wherever the player can stand and whichever way
// they look, no back face may be the nearest surface: the picture with the back faces skipped must
// be the one with them drawn, down to the last bit. A hole would show the black beyond the rock.
TEST_F(ChunkedPicture, SkippingBackFacesLeavesNoHoleAnywhereAlongTheEscape) {
    Bloom bloom(width, height, *blur, *compose);
    SceneRenderer scene(world, rock, entrance, *particles);
    const std::vector<glm::vec3> eyes = eyesAlongTheEscape(world);
    ASSERT_GT(eyes.size(), 100u);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    std::size_t views = 0, touched = 0;
    for (std::size_t e = 0; e < eyes.size(); ++e) {
        // Level, then up and down in turn: the roofs, the floors and the stalactites too.
        const float pitch = e % 3 == 0 ? 0.0f : (e % 3 == 1 ? 35.0f : -35.0f);
        for (const float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
            setPitch(world.player, pitch);
            look(eyes[e], yaw + 20.0f * static_cast<float>(e % 4));
            std::vector<float> pictures[2];
            for (const bool cull : {false, true}) {
                bloom.bindSceneTarget();
                scene.setLevelBackFaceCulling(cull);
                scene.draw(world, camera);
                pictures[cull] = readScene(bloom);
            }
            // A pixel differs when any float of it in either output does.
            std::size_t differing = 0;
            for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
                bool same = true;
                for (std::size_t output = 0; output < 2; ++output) {
                    const std::size_t at = (output * pixels + pixel) * 4;
                    same = same && std::memcmp(&pictures[0][at], &pictures[1][at], 4 * sizeof(float)) == 0;
                }
                differing += same ? 0 : 1;
            }
            // A hole shows the black beyond the rock over a patch. Along a silhouette, where a
            // back face meets the front face it folds from, the rasteriser's edge rules may give
            // a lone pixel to the back face: that is the same surface, a hair further on.
            EXPECT_LE(differing, 4u) << "seen from (" << eyes[e].x << ", " << eyes[e].y << ", " << eyes[e].z
                                     << "), yaw " << yaw << ", pitch " << pitch;
            ++views;
            touched += differing > 0 ? 1 : 0;
        }
    }
    // Nearly every view is the same to the last bit.
    EXPECT_LT(touched, views / 8) << "of " << views << " views";
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)) << "the scene leaves culling as it found it";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The fast picture draws chunks from their lighter versions, whole, half and quarter chunks side by
// side. Their rims are kept, so they meet without a crack: nothing of the black beyond the rock
// (a pixel the scene leaves at the far depth) shows anywhere along the escape.
TEST_F(ChunkedPicture, LighterChunksMeetTheirNeighboursWithoutACrack) {
    Bloom bloom(width, height, *blur, *compose);
    SceneRenderer scene(world, rock, entrance, *particles);
    const std::vector<glm::vec3> eyes = eyesAlongTheEscape(world);
    std::vector<float> depth(static_cast<std::size_t>(width) * height);
    std::size_t views = 0;
    for (std::size_t e = 0; e < eyes.size(); e += 2) {
        for (const float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
            setPitch(world.player, e % 4 == 0 ? 0.0f : 30.0f);
            look(eyes[e], yaw + 45.0f * static_cast<float>(e % 3));
            // The shipped distances, and closer ones, so every pair of versions meets in view.
            for (const auto& [half, quarter] : {std::pair<float, float>{fastHalfBeyond, fastQuarterBeyond},
                                                std::pair<float, float>{4.0f, 8.0f}}) {
                bloom.bindSceneTarget();
                scene.setLighterChunksBeyond(half, quarter);
                scene.setLevelBackFaceCulling(true);
                scene.draw(world, camera);
                glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
                const std::size_t open = static_cast<std::size_t>(
                    std::count_if(depth.begin(), depth.end(), [](float d) { return d >= 1.0f; }));
                EXPECT_EQ(open, 0u) << "seen from (" << eyes[e].x << ", " << eyes[e].y << ", " << eyes[e].z
                                    << "), yaw " << yaw << ", lighter beyond " << half << " and " << quarter;
                ++views;
            }
        }
    }
    scene.setLevelBackFaceCulling(false);
    EXPECT_GT(views, 400u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Chunks hidden behind nearer rock are tested by their boxes and skipped. Walking the escape (so each
// view starts from what the one before showed), the picture is the one with every chunk in view
// drawn, to the last bit, while most chunks in view are never drawn.
// Counts a view, and a differing one when its two pictures differ in any bit.
void noteView(const std::vector<float> (&pictures)[2], const glm::vec3& eye, float yaw, std::size_t& views,
              std::size_t& differingViews) {
    ++views;
    const bool same =
        std::memcmp(pictures[0].data(), pictures[1].data(), pictures[0].size() * sizeof(float)) == 0;
    differingViews += same ? 0 : 1;
    EXPECT_TRUE(same) << "seen from (" << eye.x << ", " << eye.y << ", " << eye.z << "), yaw " << yaw;
}

TEST_F(ChunkedPicture, ChunksHiddenBehindRockAreSkippedWithoutChangingThePicture) {
    Bloom bloom(width, height, *blur, *compose);
    SceneRenderer everyChunk(world, rock, entrance, *particles);
    SceneRenderer testing(world, rock, entrance, *particles);
    const std::shared_ptr<Shader> boxes =
        Shader::create("assets/shaders/occlusion_box.vert", "assets/shaders/occlusion_box.frag");
    testing.setOcclusionTesting(boxes.get());
    const std::vector<glm::vec3> eyes = eyesAlongTheEscape(world);
    std::size_t views = 0, differingViews = 0, inView = 0, drawn = 0;
    for (std::size_t e = 0; e < eyes.size(); e += 2) {
        for (const float yaw : {0.0f, 120.0f, 240.0f}) {
            setPitch(world.player, e % 4 == 0 ? 0.0f : -25.0f);
            look(eyes[e], yaw + 30.0f * static_cast<float>(e % 4));
            std::vector<float> pictures[2];
            for (SceneRenderer* scene : {&everyChunk, &testing}) {
                bloom.bindSceneTarget();
                scene->draw(world, camera);
                pictures[scene == &testing] = readScene(bloom);
                (scene == &testing ? drawn : inView) += scene->chunksDrawn();
            }
            noteView(pictures, eyes[e], yaw, views, differingViews);
        }
    }
    EXPECT_EQ(differingViews, 0u) << "of " << views << " views";
    EXPECT_LT(drawn, inView / 2) << "most chunks in view lie behind nearer rock";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A view with no answers from the frame before (the first frame, a new run, a jump) tests every
// box and draws the nearest first, testing the rest again behind them: it draws about what the
// same view draws once settled, not everything in view.
TEST_F(ChunkedPicture, AFreshViewDrawsNoMoreThanASettledOne) {
    Bloom bloom(width, height, *blur, *compose);
    SceneRenderer scene(world, rock, entrance, *particles);
    const std::shared_ptr<Shader> boxes =
        Shader::create("assets/shaders/occlusion_box.vert", "assets/shaders/occlusion_box.frag");
    scene.setOcclusionTesting(boxes.get());
    const std::vector<glm::vec3> eyes = eyesAlongTheEscape(world);
    const auto drawn = [&](const glm::vec3& eye, float yaw) {
        look(eye, yaw);
        bloom.bindSceneTarget();
        scene.draw(world, camera);
        return scene.chunksDrawn();
    };
    std::size_t views = 0, fresh = 0, primed = 0, settled = 0, inView = 0;
    for (std::size_t e = 0; e < eyes.size(); e += 5) {
        setPitch(world.player, 0.0f);
        const float yaw = 30.0f * static_cast<float>(e % 7);
        // Each eye lies metres from the last: the answers of the frame before do not hold here.
        const std::size_t first = drawn(eyes[e], yaw);
        drawn(eyes[e], yaw);
        const std::size_t normal = drawn(eyes[e], yaw);
        inView += scene.chunksInView();
        // As the game does before a run: four quarter turns from the start, then the run's own view.
        drawn(eyes[(e + eyes.size() / 2) % eyes.size()], 0.0f);
        for (int quarter = 0; quarter < 4; ++quarter) {
            drawn(eyes[e], yaw + 45.0f + 90.0f * static_cast<float>(quarter));
        }
        const std::size_t afterPriming = drawn(eyes[e], yaw);
        EXPECT_LE(first, normal + normal / 2 + occlusionManyShowing)
            << "seen from (" << eyes[e].x << ", " << eyes[e].y << ", " << eyes[e].z << "), yaw " << yaw;
        EXPECT_LE(afterPriming, normal + normal / 2 + 8)
            << "seen from (" << eyes[e].x << ", " << eyes[e].y << ", " << eyes[e].z << "), yaw " << yaw;
        ++views;
        fresh += first;
        primed += afterPriming;
        settled += normal;
    }
    // Before the rounds a fresh view drew every chunk in view.
    EXPECT_LT(fresh, inView / 2) << "over " << views << " views";
    EXPECT_LE(fresh, settled + settled / 2);
    EXPECT_LE(primed, settled + settled / 5);
}

// How far a horizontal ray from `from` along `direction` travels before it meets a triangle of the
// cave, or a large number.
float distanceToRock(const Model& cave, const glm::vec3& from, const glm::vec3& direction) {
    float nearest = 1e9f;
    for (const ModelMesh& mesh : cave.meshes) {
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const float along =
                rayToTriangle(from, direction, mesh.positions[mesh.indices[i]],
                              mesh.positions[mesh.indices[i + 1]], mesh.positions[mesh.indices[i + 2]]);
            if (along > 0.0f) {
                nearest = std::min(nearest, along);
            }
        }
    }
    return nearest;
}

// Standing 0.3 m from a wall, the arm and the lantern reach well into the rock. Drawn as the game
// draws them they still show whole: every pixel the hand covers when drawn alone (its mask) holds
// exactly the hand's colour in the full picture, the lantern's flame over it included.
// Flames out of view are neither uploaded nor drawn, and the picture keeps every bit: flames at
// the edges of the view, behind the eye and in the hand show exactly as when every flame is drawn.
TEST_F(ChunkedPicture, FlamesOutOfViewAreSkippedWithoutChangingThePicture) {
    Bloom bloom(width, height, *blur, *compose);
    SceneRenderer everyFlame(world, rock, entrance, *particles);
    SceneRenderer culling(world, rock, entrance, *particles);
    culling.setFlameCulling(true);
    for (int frame = 0; frame < 60; ++frame) {
        updateEmitters(world, 1.0f / 60.0f);
    }
    const std::vector<glm::vec3> eyes = eyesAlongTheEscape(world);
    const std::size_t flames = world.sceneEmitters.size();
    std::size_t views = 0, differingViews = 0, inView = 0, partlyLit = 0;
    for (std::size_t e = 0; e < eyes.size(); e += 3) {
        for (const float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
            setPitch(world.player, e % 2 == 0 ? 0.0f : -25.0f);
            look(eyes[e], yaw + 20.0f * static_cast<float>(e % 3));
            placeArmLight(world);
            std::vector<float> pictures[2];
            for (SceneRenderer* scene : {&everyFlame, &culling}) {
                bloom.bindSceneTarget();
                scene->draw(world, camera);
                pictures[scene == &culling] = readScene(bloom);
            }
            EXPECT_EQ(everyFlame.flameRenderer().flamesInView(), flames)
                << "without culling every flame is drawn";
            const std::size_t seen = culling.flameRenderer().flamesInView();
            inView += seen;
            partlyLit += seen > 1 && seen < flames ? 1 : 0;
            noteView(pictures, eyes[e], yaw, views, differingViews);
        }
    }
    EXPECT_EQ(differingViews, 0u) << "of " << views << " views";
    EXPECT_LT(inView, views * flames / 2) << "most flames lie out of view";
    EXPECT_GT(partlyLit, views / 4) << "the lantern's flame and some torches are drawn";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ChunkedPicture, TheHandShowsWholeWithTheWallAFootAway) {
    std::vector<RouteWaypoint> route;
    std::string error;
    ASSERT_TRUE(readRoute(std::string(PELLIX_SOURCE_DIR) + "/tests/data/route.txt", route, error)) << error;
    Bloom bloom(width, height, *blur, *compose);
    SceneRenderer scene(world, rock, entrance, *particles);
    FlameRenderer handFlames(*particles, world.sceneEmitters.size());

    const glm::vec3 start = route[0].floor + glm::vec3(0.0f, 3.1f, 0.0f);
    int walls = 0;
    for (const float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
        const glm::vec3 ahead(std::cos(glm::radians(yaw)), 0.0f, std::sin(glm::radians(yaw)));
        const float wall = distanceToRock(world.cave, start, ahead);
        if (wall > 30.0f) {
            continue; // the entrance side: no rock of the cave that way
        }
        SCOPED_TRACE("yaw " + std::to_string(yaw));
        ++walls;
        look(start + ahead * (wall - 0.3f), yaw);
        for (int frame = 0; frame < 60; ++frame) {
            updateEmitters(world, 1.0f / 60.0f);
            placeArmLight(world);
        }
        // The lantern is well behind the face of the rock.
        ASSERT_GT(glm::dot(placeArm(world.player).lampPosition - world.player.eye, ahead), 0.6f);

        bloom.bindSceneTarget();
        scene.draw(world, camera);
        const std::vector<float> full = readScene(bloom);

        // The hand alone, with the same lights, and its lantern's flame.
        bloom.bindSceneTarget();
        for (Shader* program : {procedural.get(), normal.get()}) {
            uploadLights(*program, world.sceneLights);
            program->setUniform("useLightIndices", 0);
        }
        useHandDepthRange();
        for (const ModelMesh& mesh : world.character.meshes) {
            if (mesh.followsArm()) {
                GpuMesh(mesh, rock).draw(placeArm(world.player).armMatrix);
            }
        }
        handFlames.stream(world.sceneEmitters);
        handFlames.drawStreamed(world.sceneEmitters, true);
        useFullDepthRange();
        std::vector<float> depth(static_cast<std::size_t>(width) * height);
        glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        const std::vector<float> hand = readScene(bloom);

        std::size_t covered = 0, differing = 0;
        for (std::size_t pixel = 0; pixel < depth.size(); ++pixel) {
            if (depth[pixel] >= 1.0f) {
                continue;
            }
            ++covered;
            for (std::size_t output = 0; output < 2; ++output) {
                const std::size_t at = (output * depth.size() + pixel) * 4;
                differing += std::memcmp(&full[at], &hand[at], 4 * sizeof(float)) != 0;
            }
        }
        EXPECT_GT(covered, depth.size() / 20) << "the hand fills a good part of the view";
        EXPECT_EQ(differing, 0u) << "of " << covered << " pixels of the hand";
    }
    EXPECT_GE(walls, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
