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
#include "world/world.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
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
        drawWhole();
        const std::vector<float> whole = readScene(bloom);

        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            differing += std::memcmp(&whole[i], &chunked[i], sizeof(float)) != 0;
        }
        EXPECT_EQ(differing, 0u);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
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
