/*
 * Checks how the level's interactive parts behave, from the reach of door and keys to the carried
 * arm and its lantern, the gathered lights and the meshes that are drawn. The first groups work on
 * hand-built players, models and worlds and compare results with values worked out by hand. The
 * drawing tests share one GL context, fill a fresh world and read the outcome back from shader
 * uniforms or a primitive count. A renderer is built for each draw, so meshes and lights must be
 * in the world before that.
 */
#include "world/level_objects.h"

#include "framework/material.h"
#include "framework/shader.h"
#include "render/camera.h"
#include "render/scene.h"
#include "world/model.h"
#include "world/player.h"
#include "world/world.h"

#include "support/gl_context.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares component by component, so a failure names the axis that is off. A NaN fails as well,
// since it is near nothing.
void expectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectMat4Near(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-5f) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            // glm stores matrices by column, so the first index is the column. A tolerance of zero
            // turns this into an exact comparison.
            EXPECT_NEAR(actual[column][row], expected[column][row], tolerance) << column << "," << row;
        }
    }
}

// A player standing with the eye at `eye`, turned by `yaw` degrees.
PlayerState standingPlayer(const glm::vec3& eye, float yaw = 0.0f) {
    PlayerState player;
    // The yaw is set first; the turn by zero with no time passing then brings the eye to its place
    // without changing the direction or advancing a shake.
    setYaw(player, yaw);
    turnPlayer(player, 0, 0, eye, 0.0f);
    return player;
}

// ---- Door and key reach ----

struct ReachTarget {
    const char* name;
    // Pointers to members let one table of cases run against the door and both keys, so the three
    // reach tests cannot drift apart unnoticed.
    glm::vec3 Model::*position;
    bool (Model::*isNear)(const glm::vec3&) const;
};

struct ReachCase {
    std::string name;
    glm::vec3 offset; // target relative to the eye
    bool keysTaken;
    bool expected;
};

TEST(LevelReach, DistanceFromTheEyeInclusive) {
    const ReachTarget targets[] = {{"door", &Model::doorPosition, &Model::isNearDoor},
                                   {"key 1", &Model::key1Position, &Model::isNearKey1},
                                   {"key 2", &Model::key2Position, &Model::isNearKey2}};
    // The limit itself counts as near: the diagonal gives sqrt(9 + 16) = 5 and must answer yes,
    // while 5.0001 must answer no.
    const std::vector<ReachCase> cases = {
        {"exactly 5.0 away", {5.0f, 0.0f, 0.0f}, false, true},
        {"exactly 5.0 along a 3-4-5 diagonal", {0.0f, -3.0f, 4.0f}, false, true},
        {"5.0001 away", {5.0001f, 0.0f, 0.0f}, false, false},
        {"far away", {0.0f, 40.0f, 0.0f}, false, false},
        {"on the spot", {0.0f, 0.0f, 0.0f}, false, true},
        {"a taken key still answers", {0.0f, 0.0f, 1.0f}, true, true},
    };
    const glm::vec3 eye(10.0f, 2.0f, -3.0f);
    const PlayerState player = standingPlayer(eye);
    Model model;
    for (const ReachTarget& target : targets) {
        for (const ReachCase& test : cases) {
            SCOPED_TRACE(std::string(target.name) + ": " + test.name);
            // The three positions are first moved far away and then just the one under test is
            // set. A method that measured to the wrong target would answer no where yes is
            // expected.
            model.doorPosition = model.key1Position = model.key2Position = glm::vec3(1000.0f);
            model.*target.position = eye + test.offset;
            // Taking a key does not switch off its reach test, so code that acts on the answer has
            // to look at the taken flag itself.
            model.key1Taken = model.key2Taken = test.keysTaken;
            EXPECT_EQ((model.*target.isNear)(interactionPoint(player)), test.expected);
        }
    }
}

TEST(LevelReach, MeasuredFromTheShakenEye) {
    const glm::vec3 body(0.0f, 1.0f, 0.0f);
    PlayerState player = standingPlayer(body);
    startShake(player, 2.0f, 0.4f, 40.0f);
    // Starting a shake is followed by a turn with 0.3 seconds passing, after which the offset can
    // be read from the player.
    turnPlayer(player, 0, 0, body, 0.3f);
    const glm::vec3 offset = player.shake.offset;
    // With an offset near zero, adding it once or twice would give the same point and the test
    // would prove nothing.
    ASSERT_GT(glm::length(offset), 0.01f);

    // The eye already holds the offset; the tests add it once more.
    const glm::vec3 from = body + 2.0f * offset;
    expectVec3Near(interactionPoint(player), from, 1e-6f);
    Model model;
    // The two keys lie a millimetre on either side of the limit of 5, measured from the doubly
    // shifted point.
    model.key1Position = from + glm::vec3(0.0f, 0.0f, 4.999f);
    model.key2Position = from + glm::vec3(0.0f, 0.0f, 5.001f);
    EXPECT_TRUE(model.isNearKey1(interactionPoint(player)));
    EXPECT_FALSE(model.isNearKey2(interactionPoint(player)));
}

TEST(LevelReach, ModelWithoutTargetsMeasuresToTheOrigin) {
    Model model;
    std::string error;
    EXPECT_FALSE(model.load("no/such/scene.dae", error));
    // After the failed load the positions are still at the origin: (3, 4, 0) is exactly 5 away,
    // while (3, 4, 0.1) is sqrt(25.01), about 5.001.
    EXPECT_TRUE(model.isNearDoor({3.0f, 4.0f, 0.0f}));
    EXPECT_FALSE(model.isNearDoor({3.0f, 4.0f, 0.1f}));
}

// ---- The arm ----

TEST(LevelArm, StandingArmSitsAtItsBaseOffset) {
    // The second phase matters: if the sway were applied while standing, sin(2.5) * 0.05 would
    // lift the arm by about 0.03 and the exact comparison would fail.
    for (const float phase : {0.0f, 2.5f}) {
        const glm::mat4 local = armLocalMatrix({false, phase, 0.03f, 0.05f, 0.02f});
        EXPECT_EQ(glm::vec3(local[3]), glm::vec3(1.5f, -1.6f, -0.6f));
    }

    // Through the camera: back in camera space the arm is where it was put.
    const PlayerState player = standingPlayer({4.0f, 2.0f, -7.0f}, 37.0f);
    const ArmPlacement placement = placeArm(player);
    // The view matrix undoes the camera part of the arm matrix, which leaves the fixed offset
    // whatever the eye position and yaw are.
    const glm::mat4 inCameraSpace = viewMatrix(player) * placement.armMatrix;
    expectVec3Near(glm::vec3(inCameraSpace[3]), glm::vec3(1.5f, -1.6f, -0.6f));
}

TEST(LevelArm, PitchedThenYawedThenMoved) {
    // The lamp point worked out by hand: -10 degrees about x, then 20 degrees about y, then the offset.
    const glm::vec3 lamp(-0.2f, 2.6f, -1.4f);
    // The factor is pi / 180, turning degrees into radians.
    const float pitch = -10.0f * 0.017453292f;
    const float yaw = 20.0f * 0.017453292f;
    // The pitch takes the point to about (-0.2, 2.317, -1.830). The order matters, because
    // rotations about different axes do not commute.
    const glm::vec3 pitched(lamp.x, lamp.y * std::cos(pitch) - lamp.z * std::sin(pitch),
                            lamp.y * std::sin(pitch) + lamp.z * std::cos(pitch));
    const glm::vec3 yawed(pitched.x * std::cos(yaw) + pitched.z * std::sin(yaw), pitched.y,
                          -pitched.x * std::sin(yaw) + pitched.z * std::cos(yaw));
    // The yaw gives about (-0.814, 2.317, -1.651), and the offset moves that to (0.686, 0.717,
    // -2.251): right of the middle, above it and in front of the eye.
    const glm::vec3 expected = yawed + glm::vec3(1.5f, -1.6f, -0.6f);

    const ArmPlacement placement = placeArm(glm::mat4(1.0f), ArmSway{});
    expectVec3Near(placement.lampPosition, expected);
}

TEST(LevelArm, LampFollowsTheWalkingSway) {
    const PlayerState player = standingPlayer({-2.0f, 1.5f, 3.0f}, -75.0f);
    const glm::mat4 view = viewMatrix(player);
    // The inverse of the view matrix leads from the camera to the world, which is the form
    // placeArm takes. The standing arm serves as the reference for the shifts below.
    const ArmPlacement standing = placeArm(glm::inverse(view), {false, 0.0f, 0.03f, 0.05f, 0.02f});
    for (const float phase : {0.0f, 1.0f, 3.14159f, 5.5f}) {
        SCOPED_TRACE(phase);
        const ArmPlacement walking = placeArm(glm::inverse(view), {true, phase, 0.03f, 0.05f, 0.02f});
        // Sideways the phase is halved, so the arm swings left and right once while it bobs up and
        // down twice. At phase 3.14159 the sway is about (0.03, 0, -0.02).
        const glm::vec3 sway(std::sin(phase / 2.0f) * 0.03f, std::sin(phase) * 0.05f,
                             std::cos(phase) * 0.02f);
        // The sway moves arm and lamp alike, along the camera's own axes.
        const glm::vec3 lampShift = glm::vec3(view * glm::vec4(walking.lampPosition, 1.0f)) -
                                    glm::vec3(view * glm::vec4(standing.lampPosition, 1.0f));
        expectVec3Near(lampShift, sway);
        expectVec3Near(glm::vec3((view * walking.armMatrix)[3]), glm::vec3(1.5f, -1.6f, -0.6f) + sway);
    }
}

// ---- The lantern's light and flame ----

TEST(LevelLantern, ArmLightAndItsFlameRideOnTheLampAndAllFlamesAdvance) {
    World world;
    world.player = standingPlayer({1.0f, 2.0f, 3.0f}, 30.0f);
    world.player.moving = true;
    // The fields are colour, position, reach and name. The arm light stands between two others, so
    // code that moved the first or the last light would be caught.
    world.sceneLights.push_back({{1.0f, 0.5f, 0.25f}, {10.0f, 0.0f, -4.0f}, {6.0f, 6.0f, 6.0f}, "Torch"});
    world.sceneLights.push_back({{0.9f, 0.8f, 0.2f}, {0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f}, "ArmLight"});
    world.sceneLights.push_back({{0.2f, 0.3f, 0.4f}, {-5.0f, 7.0f, 1.0f}, {9.0f, 9.0f, 9.0f}, "Lamp"});
    // The flag marks a flame that follows the arm light; the second emitter stands for a fixed
    // torch.
    world.sceneEmitters.emplace_back(glm::vec3(0.0f), true);
    world.sceneEmitters.emplace_back(glm::vec3(9.0f, 9.0f, 9.0f), false);

    placeArmLight(world);

    const glm::vec3 lamp = placeArm(world.player).lampPosition;
    // Light and flame must sit at exactly the same point as the lamp, which a second placement
    // from the same player reproduces.
    EXPECT_EQ(world.sceneLights[1].position, lamp);
    EXPECT_EQ(world.sceneEmitters[0].getOrigin(), lamp);
    // Only the arm light and its flame move.
    EXPECT_EQ(world.sceneLights[0].position, glm::vec3(10.0f, 0.0f, -4.0f));
    EXPECT_EQ(world.sceneLights[2].position, glm::vec3(-5.0f, 7.0f, 1.0f));
    EXPECT_EQ(world.sceneEmitters[1].getOrigin(), glm::vec3(9.0f, 9.0f, 9.0f));

    const float dt = 0.05f;
    std::vector<float> livesBefore;
    for (const ParticleEmitter& emitter : world.sceneEmitters) {
        // The lives are copied before the step, because the update changes the particles in place.
        livesBefore.push_back(emitter.getParticles()[0].life);
    }
    updateEmitters(world, dt);
    for (std::size_t i = 0; i < world.sceneEmitters.size(); ++i) {
        SCOPED_TRACE(i);
        // Lives are at least 0.2 s, so the first particle is not reborn by this step.
        EXPECT_NEAR(world.sceneEmitters[i].getParticles()[0].life, livesBefore[i] - dt, 1e-6f);
    }
}

// The lantern's flame stays on its wick however the player moves, while a torch's flame rises
// where it was lit. Frame by frame as the game runs: the flames advance, then ride to the lamp.
TEST(LevelLantern, TheCarriedFlameBurnsOnItsWickWhileThePlayerMoves) {
    struct Motion {
        const char* name;
        glm::vec3 velocity; // of the eye, metres per second
        float gravity;      // pulls the velocity down, metres per second squared
        float turnRate;     // degrees per second
    };
    const Motion motions[] = {
        {"standing", glm::vec3(0.0f), 0.0f, 0.0f},
        {"walking", {3.0f, 0.0f, 0.0f}, 0.0f, 0.0f},
        {"walking sideways", {0.0f, 0.0f, 3.0f}, 0.0f, 0.0f},
        {"jumping", {0.0f, 8.0f, 0.0f}, 9.81f, 0.0f},
        {"turning on the spot", glm::vec3(0.0f), 0.0f, 180.0f},
    };
    const float dt = 1.0f / 60.0f;
    for (const Motion& motion : motions) {
        SCOPED_TRACE(motion.name);
        World world;
        world.sceneLights.push_back({{1.0f, 0.8f, 0.4f}, glm::vec3(0.0f), glm::vec3(3.0f), "ArmLight"});
        world.sceneEmitters.emplace_back(glm::vec3(0.0f), true);
        world.sceneEmitters.emplace_back(glm::vec3(20.0f, 2.0f, 0.0f), false);
        glm::vec3 eye(0.0f, 3.0f, 0.0f);
        glm::vec3 velocity = motion.velocity;
        float yaw = 0.0f;
        world.player = standingPlayer(eye, yaw);
        world.player.moving = glm::length(velocity) > 0.0f;
        placeArmLight(world);
        float worst = 0.0f;
        // Two seconds: every particle of the first birth has lived out its life.
        for (int frame = 0; frame < 120; ++frame) {
            // The velocity changes before the position, as in a game step. For the jump it falls
            // from 8 to about -11.6 metres per second in the two seconds, so the flame is tested
            // while rising and while falling.
            velocity.y -= motion.gravity * dt;
            eye += velocity * dt;
            yaw += motion.turnRate * dt;
            // Rebuilding the player clears the walking state, so the moving flag and the bob phase
            // are carried over by hand. Without this the arm would not sway in the walking cases.
            const PlayerState before = world.player;
            world.player = standingPlayer(eye, yaw);
            world.player.moving = before.moving;
            // Ten radians per second over two seconds make 20, a little more than three full bobs.
            world.player.bobPhase = before.bobPhase + 10.0f * dt;
            // The order counts: particles first advance around the old lamp position and are then
            // carried along with the lamp. The checks below measure against the new position and
            // would see a lag of one frame if the two calls were swapped.
            updateEmitters(world, dt);
            placeArmLight(world);

            const glm::vec3 lamp = world.sceneLights[0].position;
            ASSERT_EQ(world.sceneEmitters[0].getOrigin(), lamp);
            glm::vec3 centroid(0.0f);
            for (const Particle& particle : world.sceneEmitters[0].getParticles()) {
                const glm::vec3 offset = particle.position - lamp;
                // Born within 0.1 m, drifting at most 0.17 m/s sideways and rising at most 1.49 m/s
                // for at most 1.19 s.
                ASSERT_LE(std::max(std::abs(offset.x), std::abs(offset.z)), 0.31f) << "frame " << frame;
                ASSERT_GE(offset.y, -0.11f) << "frame " << frame;
                ASSERT_LE(offset.y, 1.9f) << "frame " << frame;
                centroid += offset;
            }
            centroid /= static_cast<float>(ParticleEmitter::particleCount);
            // Height is left out because a flame rises by nature. A single particle may stray, but
            // a centre that moves sideways means the whole flame trails behind the lamp.
            worst = std::max(worst, glm::length(glm::vec2(centroid.x, centroid.z)));
        }
        EXPECT_LT(worst, 0.05f) << "the flame leans off its wick";
        // The torch was not carried anywhere: its flame still rises from where it was lit.
        for (const Particle& particle : world.sceneEmitters[1].getParticles()) {
            EXPECT_LE(
                glm::distance(glm::vec2(particle.position.x, particle.position.z), glm::vec2(20.0f, 0.0f)),
                0.45f);
        }
    }
}

TEST(LevelLantern, LightsAndFlamesAreGatheredInModelOrderAndLampsBurnNoFlame) {
    World world;
    world.cave.lights = {{{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f}, "Torch"},
                         {{0.0f, 1.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f}, "Lamp"}};
    world.character.lights = {{{0.0f, 0.0f, 1.0f}, {3.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f}, "ArmLight"}};
    world.entrance.lights = {{{1.0f, 1.0f, 1.0f}, {4.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f}, "Torch.001"}};
    // Lights are gathered from cave, character and entrance in that order, which gives the indices
    // 0 and 1, then 2, then 3.
    gatherLights(world);
    ASSERT_EQ(world.sceneLights.size(), 4u);
    EXPECT_EQ(world.sceneLights[2].name, "ArmLight");
    EXPECT_EQ(world.sceneLights[3].position, glm::vec3(4.0f, 0.0f, 0.0f));
    // The lamp gets no flame, so the indices of the two lists part after it: light 2 belongs to
    // emitter 1 and light 3 to emitter 2. A light's index must not be used to find its flame.
    ASSERT_EQ(world.sceneEmitters.size(), 3u);
    EXPECT_FALSE(world.sceneEmitters[0].followsArmLight);
    EXPECT_TRUE(world.sceneEmitters[1].followsArmLight);
    EXPECT_EQ(world.sceneEmitters[2].getOrigin(), glm::vec3(4.0f, 0.0f, 0.0f));
}

// ---- Drawing with the lights ----

class LevelDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = new GlContext(); }
    static void TearDownTestSuite() {
        // By now the fixtures of the individual tests are gone, so their shaders and materials
        // were released while the context existed.
        delete context;
        context = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(context->ok());
        // Each test links its own program, so uniforms start at zero and no value from an earlier
        // test can make a check pass.
        shader = std::make_shared<Shader>("tests/data/level_lights.vert", "tests/data/level_lights.frag");
        material = Material::create(shader, glm::vec3(0.1f, 0.9f, 0.1f), 1.0f);
        // Looking along -z at the test meshes, which lie about z = -1.
        world.player = standingPlayer({0.0f, 0.0f, 2.0f}, -90.0f);
        camera.follow(world.player);
    }

    // A mesh of `triangles` separate triangles in the cave, placed by `modelMatrix`.
    void addMesh(const std::string& name, int triangles, const glm::mat4& modelMatrix = glm::mat4(1.0f)) {
        ModelMesh mesh;
        mesh.name = name;
        mesh.modelMatrix = modelMatrix;
        for (int i = 0; i < triangles * 3; ++i) {
            // The first triangle has its corners at (0, 0), (0.1, 0.1) and (0.2, 0), so it has an
            // area. No vertex is shared, and the number of indices is exactly three per triangle.
            mesh.positions.push_back(
                {0.1f * static_cast<float>(i % 3), 0.1f * static_cast<float>(i % 2), -1.0f});
            mesh.normals.push_back({0.0f, 0.0f, 1.0f});
            mesh.uvs.push_back({0.0f, 0.0f});
            mesh.indices.push_back(static_cast<std::uint32_t>(i));
        }
        // The count is stored apart from the index list and has to be set by hand here.
        mesh.indexCount = static_cast<std::int32_t>(mesh.indices.size());
        world.cave.meshes.push_back(std::move(mesh));
    }

    // Uploads the world as it is now and draws it once.
    void draw() { SceneRenderer(world, material, material, *shader).draw(world, camera); }

    // The location is -1 for a name the linked program does not use. Setting such a uniform is
    // silently ignored.
    GLint location(const std::string& name) const { return glGetUniformLocation(shader->id(), name.c_str()); }

    glm::vec3 uniformVec3(const std::string& name) const {
        glm::vec3 value(0.0f);
        glGetUniformfv(shader->id(), location(name), &value.x);
        return value;
    }

    glm::mat4 uniformMat4(const std::string& name) const {
        glm::mat4 value(0.0f);
        glGetUniformfv(shader->id(), location(name), &value[0][0]);
        return value;
    }

    int uniformInt(const std::string& name) const {
        // Starts at -1, which no upload of a count would give, so a failed read does not pass for
        // a count of zero.
        GLint value = -1;
        glGetUniformiv(shader->id(), location(name), &value);
        return value;
    }

    // Triangles that reached the pipeline during one draw of the world.
    GLuint trianglesDrawn() {
        // The renderer is built before the query begins, so that just the draw itself is counted.
        SceneRenderer scene(world, material, material, *shader);
        GLuint query = 0;
        glGenQueries(1, &query);
        // This query counts primitives before clipping, so a triangle outside the view or hidden
        // by another still counts.
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        scene.draw(world, camera);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        // Asking for the result waits until the GPU has finished, so no separate flush or polling
        // is needed.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glDeleteQueries(1, &query);
        return count;
    }

    static GlContext* context;
    std::shared_ptr<Shader> shader;
    std::shared_ptr<Material> material;
    World world;
    Camera camera{60.0f, 1.0f, 0.1f, 100.0f};
};

GlContext* LevelDrawing::context = nullptr;

TEST_F(LevelDrawing, EveryLightIsUploaded) {
    world.sceneLights.push_back({{1.0f, 0.5f, 0.25f}, {10.0f, 0.0f, -4.0f}, {6.0f, 6.0f, 6.0f}, "Torch"});
    world.sceneLights.push_back({{0.9f, 0.8f, 0.2f}, {0.0f, 0.0f, 0.0f}, {3.0f, 3.0f, 3.0f}, "ArmLight"});
    world.sceneLights.push_back({{0.2f, 0.3f, 0.4f}, {-5.0f, 7.0f, 1.0f}, {9.0f, 9.0f, 9.0f}, "Lamp"});

    draw();

    EXPECT_EQ(uniformInt("numPointLights"), 3);
    for (std::size_t i = 0; i < world.sceneLights.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string prefix = "pointLights[" + std::to_string(i) + "]";
        EXPECT_EQ(uniformVec3(prefix + ".color"), world.sceneLights[i].color);
        EXPECT_EQ(uniformVec3(prefix + ".position"), world.sceneLights[i].position);
        EXPECT_EQ(uniformVec3(prefix + ".attenuation"), world.sceneLights[i].attenuation);
    }
}

TEST_F(LevelDrawing, NoLightsUploadsACountOfZeroAndNothingElse) {
    // Setting a uniform acts on the program in use, so the program must be bound before the two
    // values are written.
    shader->use();
    // Both values differ from what a fresh program holds. The draw must replace the 7 with 0, and
    // the colour must survive untouched.
    glUniform1i(location("numPointLights"), 7);
    glUniform3f(location("pointLights[0].color"), 0.5f, 0.25f, 0.125f);

    draw();

    EXPECT_EQ(uniformInt("numPointLights"), 0);
    EXPECT_EQ(uniformVec3("pointLights[0].color"), glm::vec3(0.5f, 0.25f, 0.125f));
}

TEST_F(LevelDrawing, LightsBeyondTheShaderArrayStillCount) {
    for (int i = 0; i < 70; ++i) {
        // The index goes into the red channel, so the colour read back tells which light landed in
        // a slot. Slot 63 must hold light 63, while the count stays at the full 70.
        const float f = static_cast<float>(i);
        world.sceneLights.push_back({{f, 0.0f, 0.0f}, {0.0f, f, 0.0f}, {1.0f, 1.0f, 1.0f}, "Torch"});
    }

    draw();

    EXPECT_EQ(uniformInt("numPointLights"), 70);
    EXPECT_EQ(uniformVec3("pointLights[63].color"), glm::vec3(63.0f, 0.0f, 0.0f));
}

TEST_F(LevelDrawing, ArmMeshesFollowTheEyeOthersStayInTheWorld) {
    world.player.moving = true;
    // Worked out from the same player state that the draw uses, so the uniform can be compared
    // with a tolerance of zero.
    const glm::mat4 armMatrix = placeArm(world.player).armMatrix;

    // A name that begins with "Arm" is enough to be drawn with the arm matrix, which replaces the
    // identity matrix stored in the mesh.
    addMesh("Armrest", 1);
    draw();
    expectMat4Near(uniformMat4("modelMatrix"), armMatrix, 0.0f);

    // Contains "Arm" but does not begin with it: drawn where the world put it.
    const glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.25f, -1.0f));
    // The uniform keeps the value of the last mesh drawn, so the world must hold a single mesh for
    // the reading to be clear.
    world.cave.meshes.clear();
    addMesh("LeftArm", 1, place);
    draw();
    expectMat4Near(uniformMat4("modelMatrix"), place, 0.0f);
}

struct KeyCase {
    std::string name;
    bool key1Taken;
    bool key2Taken;
    GLuint triangles;
};

TEST_F(LevelDrawing, TakenKeysAreNotDrawn) {
    // Triangle counts are powers of two, so the total tells which meshes were drawn.
    addMesh("Rock", 1);
    addMesh("Key_1", 2);
    addMesh("Key_2", 4);
    // Near misses: a trailing blank here and a small letter further down. Both must stay visible
    // when keys are taken, so the names are matched exactly.
    addMesh("Key_1 ", 8);
    addMesh("LeftArm", 16);
    addMesh("Armrest", 32);
    addMesh("key_2", 64);
    // The seven meshes add up to 127. Without the first key 2 are missing and without the second
    // 4, so both together leave 121.
    const std::vector<KeyCase> cases = {
        {"none taken", false, false, 127},
        {"first taken", true, false, 125},
        {"second taken", false, true, 123},
        {"both taken", true, true, 121},
    };
    for (const KeyCase& test : cases) {
        SCOPED_TRACE(test.name);
        world.cave.key1Taken = test.key1Taken;
        world.cave.key2Taken = test.key2Taken;
        EXPECT_EQ(trianglesDrawn(), test.triangles);
    }
}

TEST(LevelLightNames, BuiltOnceForEveryIndex) {
    const auto& names = pointLightUniformNames();
    // Equal addresses show that the table is built once and handed out by reference, so drawing
    // does not put the strings together again for each frame.
    EXPECT_EQ(&names, &pointLightUniformNames());
    EXPECT_EQ(names[0].color, "pointLights[0].color");
    EXPECT_EQ(names[12].attenuation, "pointLights[12].attenuation");
    EXPECT_EQ(names[63].position, "pointLights[63].position");
}

} // namespace
