// Small renders through the game's own shader files on the real driver: do the lights, the
// bloom split, the debug views, the sprites, the map marker and the bloom passes do their job?
#include "framework/shader.h"
#include "framework/texture.h"
#include "support/route_script.h"
#include "world/cave_map.h"

#include "support/gl_context.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Must match the shaders' brightness threshold for the bloom.
constexpr float brightThreshold = 1.0f;

float luminance(const glm::vec4& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// An off-screen target of float colour attachments plus depth, bound while alive.
class FloatTarget {
public:
    FloatTarget(int width, int height, int attachments)
        : width(width), height(height), textures(attachments) {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenTextures(attachments, textures.data());
        std::vector<GLenum> drawBuffers;
        for (int i = 0; i < attachments; ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, textures[i], 0);
            drawBuffers.push_back(GL_COLOR_ATTACHMENT0 + i);
        }
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glDrawBuffers(attachments, drawBuffers.data());
        glViewport(0, 0, width, height);
    }
    ~FloatTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }
    bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

    void clear(const glm::vec4& color = glm::vec4(0.0f)) {
        for (std::size_t i = 0; i < textures.size(); ++i) {
            glClearBufferfv(GL_COLOR, static_cast<GLint>(i), &color[0]);
        }
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    std::vector<glm::vec4> read(int attachment) const {
        std::vector<glm::vec4> pixels(static_cast<std::size_t>(width) * height);
        glReadBuffer(GL_COLOR_ATTACHMENT0 + attachment);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
        return pixels;
    }

    glm::vec4 at(const std::vector<glm::vec4>& pixels, int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x];
    }

    // Mean luminance of the pixel columns [first, last].
    float columnsLuminance(const std::vector<glm::vec4>& pixels, int first, int last) const {
        float sum = 0.0f;
        for (int y = 0; y < height; ++y) {
            for (int x = first; x <= last; ++x) {
                sum += luminance(at(pixels, x, y));
            }
        }
        return sum / static_cast<float>((last - first + 1) * height);
    }

    int width;
    int height;

private:
    GLuint framebuffer = 0;
    GLuint depth = 0;
    std::vector<GLuint> textures;
};

// Interleaved float vertices with consecutive attribute locations.
class VertexArray {
public:
    VertexArray(const std::vector<float>& data, const std::vector<int>& components) {
        int stride = 0;
        for (int c : components) {
            stride += c;
        }
        count = static_cast<GLsizei>(data.size() / stride);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        int offset = 0;
        for (std::size_t location = 0; location < components.size(); ++location) {
            glEnableVertexAttribArray(static_cast<GLuint>(location));
            glVertexAttribPointer(static_cast<GLuint>(location), components[location], GL_FLOAT, GL_FALSE,
                                  stride * static_cast<GLsizei>(sizeof(float)),
                                  reinterpret_cast<const void*>(offset * sizeof(float)));
            offset += components[location];
        }
        glBindVertexArray(0);
    }
    ~VertexArray() {
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vertexArray);
    }
    void drawStrip() const {
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
        glBindVertexArray(0);
    }
    GLuint id() const { return vertexArray; }

private:
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    GLsizei count = 0;
};

GLuint makeTexture(int width, int height, GLenum internalFormat, GLenum type, const void* data,
                   GLint filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_RGBA, type, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint solidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint8_t texel[4] = {r, g, b, a};
    return makeTexture(1, 1, GL_RGBA8, GL_UNSIGNED_BYTE, texel, GL_NEAREST);
}

std::shared_ptr<Shader> loadProgram(const std::string& name) {
    testing::internal::CaptureStdout();
    auto shader = Shader::create(("assets/shaders/" + name + ".vert").c_str(),
                                 ("assets/shaders/" + name + ".frag").c_str());
    testing::internal::GetCapturedStdout();
    return shader;
}

// A wall filling clip space at z = 0, facing +z; with identity matrices world = clip space, so
// the wall spans x and y from -1 to 1 (two metres). Attributes: position, normal, uv, tangent.
std::vector<float> wallVertices(float u) {
    std::vector<float> data;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : corners) {
        float uv[2] = {u + (c[0] + 1.0f) * 0.25f, (c[1] + 1.0f) * 0.5f};
        data.insert(data.end(), {c[0], c[1], 0.0f, 0.0f, 0.0f, 1.0f, uv[0], uv[1], 1.0f, 0.0f, 0.0f});
    }
    return data;
}

struct Light {
    glm::vec3 color;
    glm::vec3 position;
    float reach;
};

// The wall under the two lighting programs.
class LitWall : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        program = loadProgram(GetParam());
        target = std::make_unique<FloatTarget>(48, 12, 2);
        ASSERT_TRUE(target->complete());
        if (std::string(GetParam()) == "normal") {
            diffuse = solidTexture(255, 255, 255, 255);
            normalMap = solidTexture(128, 128, 255, 255);
        }
    }
    void TearDown() override {
        target.reset();
        glDeleteTextures(1, &diffuse);
        glDeleteTextures(1, &normalMap);
    }

    void render(const std::vector<Light>& lights, int numPointLights, float u = 0.5f, int drawNormals = 0,
                int drawTexcoords = 0, int drawNorMap = 1) {
        VertexArray wall(wallVertices(u), {3, 3, 2, 3});
        target->clear();
        program->use();
        program->setUniform("viewProjMatrix", glm::mat4(1.0f));
        program->setUniform("modelMatrix", glm::mat4(1.0f));
        program->setUniform("normalMatrix", glm::mat3(1.0f));
        program->setUniform("camera_world", glm::vec3(0.0f, 0.0f, 2.0f));
        program->setUniform("materialCoefficients", glm::vec3(0.1f, 0.9f, 0.1f));
        program->setUniform("specularAlpha", 1.0f);
        program->setUniform("draw_normals", drawNormals);
        program->setUniform("draw_texcoords", drawTexcoords);
        program->setUniform("draw_norMap", drawNorMap);
        program->setUniform("numPointLights", numPointLights);
        for (std::size_t i = 0; i < lights.size(); ++i) {
            std::string prefix = "pointLights[" + std::to_string(i) + "]";
            program->setUniform(prefix + ".color", lights[i].color);
            program->setUniform(prefix + ".position", lights[i].position);
            program->setUniform(prefix + ".attenuation", glm::vec3(lights[i].reach));
        }
        if (diffuse != 0) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, diffuse);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, normalMap);
            program->setUniform("diffuseTexture", 0);
            program->setUniform("normalTexture", 1);
        }
        wall.drawStrip();
        scene = target->read(0);
        bright = target->read(1);
    }

    GlContext context;
    std::shared_ptr<Shader> program;
    std::unique_ptr<FloatTarget> target;
    GLuint diffuse = 0;
    GLuint normalMap = 0;
    std::vector<glm::vec4> scene;
    std::vector<glm::vec4> bright;
};

const Light leftLamp{glm::vec3(12.0f, 10.0f, 8.0f), glm::vec3(-0.9f, 0.0f, 0.3f), 2.5f};
// Dark rock blooms only in a glare like this one, right beside the light.
const Light hotLamp{leftLamp.color * 2.5f, leftLamp.position, leftLamp.reach};

TEST_P(LitWall, IsBrighterNearTheLightAndOnlyTheBrightestPartReachesTheBloom) {
    // The white test texture blooms under the ordinary lamp; the dark cave rock needs a glare.
    render({std::string(GetParam()) == "procedural" ? hotLamp : leftLamp}, 1);
    float nearLight = target->columnsLuminance(scene, 0, 5);
    float farFromIt = target->columnsLuminance(scene, 42, 47);
    EXPECT_GT(nearLight, 3.0f * farFromIt);
    EXPECT_GT(farFromIt, 0.0f);

    int bloomingPixels = 0;
    for (std::size_t i = 0; i < scene.size(); ++i) {
        float sceneLuminance = luminance(scene[i]);
        ASSERT_TRUE(std::isfinite(sceneLuminance)) << i;
        EXPECT_EQ(scene[i].a, 1.0f);
        if (sceneLuminance <= brightThreshold) {
            EXPECT_EQ(luminance(bright[i]), 0.0f)
                << "pixel " << i << " at scene luminance " << sceneLuminance;
        } else {
            EXPECT_GT(luminance(bright[i]), 0.0f) << i;
            EXPECT_LT(luminance(bright[i]), sceneLuminance) << i;
            ++bloomingPixels;
        }
    }
    EXPECT_GT(bloomingPixels, 0);
    EXPECT_LT(bloomingPixels, static_cast<int>(scene.size()) / 2);
}

TEST_P(LitWall, ALightAddsNothingBeyondItsReach) {
    render({}, 0);
    std::vector<glm::vec4> unlit = scene;
    Light shortReach = leftLamp;
    shortReach.reach = 0.6f;
    render({shortReach}, 1);
    // Columns whose whole pixel lies farther than the reach from the light.
    for (int y = 0; y < target->height; ++y) {
        for (int x = 0; x < target->width; ++x) {
            float worldX = -1.0f + (x + 0.5f) * 2.0f / target->width;
            float worldY = -1.0f + (y + 0.5f) * 2.0f / target->height;
            float distance = glm::length(glm::vec3(worldX, worldY, 0.0f) - shortReach.position);
            if (distance > shortReach.reach + 0.05f) {
                EXPECT_EQ(target->at(scene, x, y), target->at(unlit, x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(target->columnsLuminance(scene, 0, 3), target->columnsLuminance(unlit, 0, 3));
}

// The only ambient light is the faint fill: a wall facing away from a light gets nothing from it,
// so the torches light pools and the rest of the cave stays dark.
TEST_P(LitWall, ALightBehindTheWallLeavesItInTheFaintFill) {
    render({}, 0);
    std::vector<glm::vec4> unlit = scene;
    render({Light{leftLamp.color, glm::vec3(0.0f, 0.0f, -2.0f), 3.0f}}, 1);
    EXPECT_EQ(scene, unlit);
    render({Light{leftLamp.color, glm::vec3(0.0f, 0.0f, 2.0f), 3.0f}}, 1);
    EXPECT_GT(target->columnsLuminance(scene, 20, 27), 2.0f * target->columnsLuminance(unlit, 20, 27));
}

// The array holds 64 lights; a larger count must not read past it (Mesa hides such reads, so
// this pins the result rather than catching the read itself).
TEST_P(LitWall, ACountBeyondTheArrayLightsExactlyTheFirst64) {
    std::vector<Light> lights(64, Light{glm::vec3(0.0f), glm::vec3(0.0f), 0.0f});
    lights[0] = leftLamp;
    lights[63] = Light{glm::vec3(5.0f), glm::vec3(0.9f, 0.0f, 0.3f), 1.0f};
    render(lights, 64);
    std::vector<glm::vec4> exact = scene;
    render(lights, 100000);
    EXPECT_EQ(scene, exact);
    render({}, 0);
    std::vector<glm::vec4> unlit = scene;
    render(lights, -5);
    EXPECT_EQ(scene, unlit); // a negative count lights nothing
}

TEST_P(LitWall, DebugViewsShowNormalsAndTextureCoordinates) {
    render({leftLamp}, 1, 0.5f, 1, 0);
    for (std::size_t i = 0; i < scene.size(); ++i) {
        EXPECT_NEAR(scene[i].r, 0.5f, 1e-4f);
        EXPECT_NEAR(scene[i].g, 0.5f, 1e-4f);
        EXPECT_NEAR(scene[i].b, 1.0f, 1e-4f);
        EXPECT_EQ(luminance(bright[i]), 0.0f);
    }
    render({leftLamp}, 1, 0.0f, 0, 1);
    // u runs 0 to 0.5 across the wall and v 0 to 1 up it.
    glm::vec4 lowerLeft = target->at(scene, 0, 0);
    glm::vec4 upperRight = target->at(scene, target->width - 1, target->height - 1);
    EXPECT_NEAR(lowerLeft.r, 0.0f, 0.02f);
    EXPECT_NEAR(lowerLeft.g, 0.0f, 0.05f);
    EXPECT_NEAR(upperRight.r, 0.5f, 0.02f);
    EXPECT_NEAR(upperRight.g, 1.0f, 0.05f);
    EXPECT_EQ(luminance(target->at(bright, 0, 0)), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(LightingPrograms, LitWall, testing::Values("procedural", "normal"));

using ProceduralWall = LitWall;

TEST_P(ProceduralWall, EverySurfaceBandShadesAndOnlyFlameGlowsInTheDark) {
    for (int band = 0; band <= 6; ++band) {
        SCOPED_TRACE("band " + std::to_string(band));
        render({leftLamp}, 1, static_cast<float>(band) + 0.1f);
        for (const glm::vec4& pixel : scene) {
            ASSERT_TRUE(std::isfinite(pixel.r) && std::isfinite(pixel.g) && std::isfinite(pixel.b));
            ASSERT_GE(std::min(pixel.r, std::min(pixel.g, pixel.b)), 0.0f);
        }
        EXPECT_GT(target->columnsLuminance(scene, 0, 5), target->columnsLuminance(scene, 42, 47));

        render({}, 0, static_cast<float>(band) + 0.1f);
        float darkBloom = target->columnsLuminance(bright, 0, target->width - 1);
        float darkScene = target->columnsLuminance(scene, 0, target->width - 1);
        if (band == 6) {
            EXPECT_GT(darkBloom, 0.0f);
        } else {
            EXPECT_EQ(darkBloom, 0.0f);
            EXPECT_GT(darkScene, 0.0f);  // the faint fill keeps unlit surfaces visible
            EXPECT_LT(darkScene, 0.08f); // but only just
        }
    }
}

// A mesh is drawn by the program built for its own surfaces: each surface must come out of such a
// build exactly as out of the whole program, to the last bit of both outputs.
TEST_P(ProceduralWall, ABuildForFewerSurfacesShadesItsOwnExactlyAsTheWholeProgram) {
    const std::shared_ptr<Shader> whole = program;
    for (int band = 0; band <= 6; ++band) {
        SCOPED_TRACE("band " + std::to_string(band));
        const float u = static_cast<float>(band) + 0.1f;
        program = whole;
        render({leftLamp, hotLamp}, 2, u);
        const std::vector<glm::vec4> wholeScene = scene;
        const std::vector<glm::vec4> wholeBright = bright;

        const std::string files = "assets/shaders/procedural";
        testing::internal::CaptureStdout();
        for (const unsigned surfaces : {1u << band, (1u << band) | 0x21u}) {
            program = Shader::create((files + ".vert").c_str(), (files + ".frag").c_str(),
                                     ("#define SURFACES " + std::to_string(surfaces) + "\n").c_str());
            render({leftLamp, hotLamp}, 2, u);
            EXPECT_EQ(scene, wholeScene) << surfaces;
            EXPECT_EQ(bright, wholeBright) << surfaces;
        }
        // A build without the band shades it plain.
        program = Shader::create((files + ".vert").c_str(), (files + ".frag").c_str(),
                                 ("#define SURFACES " + std::to_string(0x7f & ~(1u << band)) + "\n").c_str());
        testing::internal::GetCapturedStdout();
        render({leftLamp, hotLamp}, 2, u);
        EXPECT_NE(scene, wholeScene);
    }
    program = whole;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ProceduralWall, testing::Values("procedural"));

using NormalMappedWall = LitWall;

TEST_P(NormalMappedWall, TheNormalMapTurnsTheSurfaceAndTheSwitchTurnsItOff) {
    // Normals tilted towards -x (along -tangent) face the light on the left.
    glDeleteTextures(1, &normalMap);
    normalMap = solidTexture(0, 128, 128, 255);
    render({leftLamp}, 1, 0.0f, 0, 0, 1);
    float mapped = target->columnsLuminance(scene, 30, 47);
    render({leftLamp}, 1, 0.0f, 0, 0, 0);
    float flat = target->columnsLuminance(scene, 30, 47);
    EXPECT_GT(mapped, 2.0f * flat);
}

INSTANTIATE_TEST_SUITE_P(NormalMapping, NormalMappedWall, testing::Values("normal"));

// One flame particle of the game's colour, scaled up so its sprite fills most of a 32 x 32 target.
class ParticleSprite : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        program = loadProgram("particles");
        ASSERT_TRUE(target.complete());
        glBindVertexArray(quad.id());
        glGenBuffers(1, &instances);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glBufferData(GL_ARRAY_BUFFER, 7 * sizeof(float), nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glVertexAttribDivisor(2, 1);
        glBindVertexArray(0);
    }
    void TearDown() override {
        glDisable(GL_BLEND);
        glDeleteBuffers(1, &instances);
    }

    // `life` is the share of its life left (the instance alpha). Blended, the sprite glows over
    // `behind` as the game's flames glow over the rock: premultiplied.
    void render(float life, bool blended, const glm::vec4& behind = glm::vec4(0.0f)) {
        const float instance[7] = {0.0f, 0.0f, 0.0f, 1.0f, 193.0f / 255.0f, 16.0f / 255.0f, life};
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(instance), instance);
        target.clear(behind);
        if (blended) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        program->use();
        program->setUniform("viewProjMatrix", glm::scale(glm::mat4(1.0f), glm::vec3(9.0f)));
        program->setUniform("cameraRight", glm::vec3(1, 0, 0));
        program->setUniform("cameraUp", glm::vec3(0, 1, 0));
        glBindVertexArray(quad.id());
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
        glBindVertexArray(0);
        scene = target.read(0);
        bright = target.read(1);
    }

    float luminanceAt(int x, int y) const { return luminance(target.at(scene, x, y)); }

    GlContext context;
    std::shared_ptr<Shader> program;
    FloatTarget target{32, 32, 2};
    VertexArray quad{{-0.04f, -0.04f, 0, 0.04f, -0.04f, 0, -0.04f, 0.04f, 0, 0.04f, 0.04f, 0}, {3}};
    GLuint instances = 0;
    std::vector<glm::vec4> scene;
    std::vector<glm::vec4> bright;
};

TEST_F(ParticleSprite, AFreshPuffIsAHotTranslucentTongueThatBlooms) {
    render(1.0f, false);
    glm::vec4 centre = target.at(scene, 16, 16);
    EXPECT_GT(luminance(centre), brightThreshold);
    EXPECT_GT(luminance(target.at(bright, 16, 16)), 0.0f);
    EXPECT_GT(centre.r, centre.b); // a warm flame, not white
    // Only faintly opaque: many overlapping puffs build the flame's body.
    EXPECT_GT(centre.a, 0.1f);
    EXPECT_LT(centre.a, 0.6f);
    // The quad's corners are outside the sprite: nothing written there.
    EXPECT_EQ(target.at(scene, 5, 5), glm::vec4(0.0f));
    EXPECT_EQ(target.at(scene, 26, 26), glm::vec4(0.0f));
    // Even left and right, but taller than wide: a tongue of fire.
    EXPECT_NEAR(luminanceAt(20, 16), luminanceAt(11, 16), 0.05f);
    EXPECT_GT(luminanceAt(16, 20), luminanceAt(20, 16));
    EXPECT_GT(luminanceAt(16, 26), 0.0f);
    EXPECT_LT(luminanceAt(26, 16), 0.1f * luminanceAt(16, 26));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleSprite, AsItAgesAPuffDimsAndReddens) {
    render(1.0f, false);
    const glm::vec4 fresh = target.at(scene, 16, 16);
    render(0.6f, false);
    const glm::vec4 older = target.at(scene, 16, 16);
    EXPECT_GT(older.a, 0.0f);
    EXPECT_GT(older.r, older.b);
    EXPECT_LT(luminance(older), luminance(fresh));
    EXPECT_LT(older.g / older.r, fresh.g / fresh.r);
}

// Puffs glow over the rock already drawn: their rim fades into the wall without speckles, and
// no part of a puff leaves the wall much darker than it was.
TEST_F(ParticleSprite, TheRimFadesSmoothlyIntoTheWallBehind) {
    const glm::vec4 wall(0.2f, 0.12f, 0.06f, 1.0f); // rock beside a torch
    const float wallLuminance = luminance(wall);
    for (float life : {1.0f, 0.75f, 0.5f}) {
        SCOPED_TRACE("life " + std::to_string(life));
        render(life, true, wall);
        EXPECT_EQ(target.at(scene, 1, 1), wall) << "outside the sprite the wall is untouched";
        const float peak = luminanceAt(16, 16) - wallLuminance;
        EXPECT_GT(peak, 0.05f);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const float here = luminanceAt(x, y);
                EXPECT_GT(here, 0.9f * wallLuminance) << x << "," << y;
                // A speckle stands out of all four of its neighbours.
                float nearest = 1e9f;
                for (const glm::ivec2 step :
                     {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
                    const glm::ivec2 at = glm::clamp(glm::ivec2(x, y) + step, glm::ivec2(0), glm::ivec2(31));
                    nearest = std::min(nearest, std::abs(here - luminanceAt(at.x, at.y)));
                }
                EXPECT_LT(nearest, 0.15f * peak) << x << "," << y;
            }
        }
    }
}

// The minimap, 60 x 40 pixels, placed by the same ortho projection as the game's HUD.
class Minimap : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        program = loadProgram("hudMap");
        ASSERT_TRUE(target.complete());
    }

    void render(GLuint mapTexture, const glm::vec3& player, const glm::vec3& cameraRight) {
        // The map rectangle with the position, normal, uv layout of the game's shapes.
        const std::vector<float> rectangle = {0, 0,  0, 0, 0, 1, 0, 0, 60, 0,  0, 0, 0, 1, 1, 0,
                                              0, 40, 0, 0, 0, 1, 0, 1, 60, 40, 0, 0, 0, 1, 1, 1};
        VertexArray quad(rectangle, {3, 3, 2});
        target.clear(glm::vec4(0.3f, 0.3f, 0.3f, 1.0f));
        program->use();
        program->setUniform("projection", glm::ortho(0.0f, 60.0f, 0.0f, 40.0f));
        program->setUniform("modelMatrix", glm::mat4(1.0f));
        program->setUniform("camera_world", player);
        program->setUniform("cameraRight", cameraRight);
        program->setUniform("diffuseTexture", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mapTexture);
        quad.drawStrip();
        scene = target.read(0);
    }

    GlContext context;
    std::shared_ptr<Shader> program;
    FloatTarget target{60, 40, 2};
    std::vector<glm::vec4> scene;
};

bool isMarker(const glm::vec4& pixel) {
    return pixel.r > 0.8f && pixel.g < 0.5f && pixel.b < 0.2f;
}

// The world point that lands on the middle of the map.
const glm::vec3 mapCentre(caveMap::minX + 0.5f * caveMap::size, 1.7f, caveMap::minZ + 0.5f * caveMap::size);

// Seen from above: +x to the right, +z down the screen (pixel rows count up from the bottom).
glm::ivec2 mapPixel(const glm::vec3& world) {
    const float u = (world.x - caveMap::minX) / caveMap::size;
    const float v = (world.z - caveMap::minZ) / caveMap::size;
    return {static_cast<int>(std::lround(u * 60.0f - 0.5f)),
            static_cast<int>(std::lround((1.0f - v) * 40.0f - 0.5f))};
}

// Looking along yaw (0: +x, turning right turns towards +z), the camera's right vector.
glm::vec3 rightForYaw(float yawDegrees) {
    const float yaw = glm::radians(yawDegrees);
    const glm::vec3 front(std::cos(yaw), 0.0f, std::sin(yaw));
    return glm::normalize(glm::cross(front, glm::vec3(0.0f, 1.0f, 0.0f)));
}

TEST_F(Minimap, ThePlayerIsADotWithAViewConeTurningAsHeTurns) {
    GLuint grey = solidTexture(128, 128, 128, 255);
    // Drawn over the finished picture: the texture's own display colour.
    const float plain = 128.0f / 255.0f;
    // Each quarter turn to the right moves the cone a quarter turn clockwise: east, south (down the
    // screen, +z), west, north.
    struct Pose {
        float yaw;
        glm::ivec2 coneAt;
        glm::ivec2 plainAt;
    };
    const Pose poses[] = {
        {0.0f, {39, 20}, {21, 20}},
        {90.0f, {30, 11}, {30, 29}},
        {180.0f, {21, 20}, {39, 20}},
        {270.0f, {30, 29}, {30, 11}},
    };
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.yaw);
        render(grey, mapCentre, rightForYaw(pose.yaw));
        EXPECT_TRUE(isMarker(target.at(scene, 30, 20)));
        EXPECT_GT(target.at(scene, pose.coneAt.x, pose.coneAt.y).r, plain + 0.1f);
        EXPECT_NEAR(target.at(scene, pose.plainAt.x, pose.plainAt.y).r, plain, 0.01f);
    }

    // A quarter of the map east (+x) and south (+z): right of and below the middle.
    const glm::vec3 southEast = mapCentre + glm::vec3(0.25f * caveMap::size, 0.0f, 0.25f * caveMap::size);
    render(grey, southEast, rightForYaw(0.0f));
    EXPECT_EQ(mapPixel(southEast), glm::ivec2(45, 10));
    EXPECT_TRUE(isMarker(target.at(scene, 45, 10)));
    EXPECT_FALSE(isMarker(target.at(scene, 30, 20)));

    // Far outside the mapped area the dot waits at the edge.
    render(grey, mapCentre + glm::vec3(1000.0f, 0.0f, 0.0f), rightForYaw(0.0f));
    EXPECT_TRUE(isMarker(target.at(scene, 59, 20)));
    glDeleteTextures(1, &grey);
}

TEST_F(Minimap, OnTheRealMapTheMarkerStandsWhereTheWorldPutsThePlayer) {
    testing::internal::CaptureStdout();
    const auto map = Texture::create("assets/textures/cave_map_flipped.dds");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(map, nullptr);
    const auto targets = levelTargets(PELLIX_SOURCE_DIR "/assets/meshes/cave_system_with_door.dae");
    ASSERT_EQ(targets.size(), 3u);
    // Nobody on the map: what the picture shows under each place.
    render(map->id(), mapCentre + glm::vec3(1000.0f, 0.0f, 1000.0f), rightForYaw(0.0f));
    const std::vector<glm::vec4> empty = scene;
    for (const auto& [name, place] : targets) {
        SCOPED_TRACE(name);
        const glm::ivec2 pixel = mapPixel(place);
        // The cave is drawn there: the picture is not see-through where the door and the keys are.
        EXPECT_NE(target.at(empty, pixel.x, pixel.y), glm::vec4(0.3f, 0.3f, 0.3f, 1.0f));
        render(map->id(), place, rightForYaw(0.0f));
        EXPECT_TRUE(isMarker(target.at(scene, pixel.x, pixel.y)));
    }
}

TEST_F(Minimap, TransparentPartsOfTheMapLeaveTheSceneAsItWas) {
    GLuint clear = solidTexture(255, 255, 255, 0);
    render(clear, mapCentre, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(target.at(scene, 5, 35), glm::vec4(0.3f, 0.3f, 0.3f, 1.0f));
    EXPECT_TRUE(isMarker(target.at(scene, 30, 20)));
    glDeleteTextures(1, &clear);
}

// The two bloom passes on a full-target quad.
class BloomPasses : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(context.ok()); }

    void drawScreenQuad() {
        const std::vector<float> quad = {-1, 1, 0, 0, 1, -1, -1, 0, 0, 0, 1, 1, 0, 1, 1, 1, -1, 0, 1, 0};
        VertexArray screen(quad, {3, 2});
        screen.drawStrip();
    }

    GlContext context;
};

TEST_F(BloomPasses, TheBlurKeepsFlatImagesFlatAndSpreadsAPointEvenlyAlongOneAxis) {
    auto blur = loadProgram("blur");
    const int size = 17;
    std::vector<float> flat(size * size * 4, 0.5f);
    std::vector<float> point(size * size * 4, 0.0f);
    for (int c = 0; c < 3; ++c) {
        point[(8 * size + 8) * 4 + c] = 1.0f;
    }
    for (int horizontal : {1, 0}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        FloatTarget target(size, size, 1);
        for (const std::vector<float>* image : {&flat, &point}) {
            // Linear filtering: the blur's paired taps rely on it.
            GLuint source = makeTexture(size, size, GL_RGBA32F, GL_FLOAT, image->data(), GL_LINEAR);
            target.clear();
            blur->use();
            blur->setUniform("image", 0);
            blur->setUniform("horizontal", horizontal);
            blur->setUniform("pixelToUv", glm::vec2(1.0f / size));
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, source);
            drawScreenQuad();
            std::vector<glm::vec4> out = target.read(0);
            glDeleteTextures(1, &source);

            if (image == &flat) {
                for (const glm::vec4& pixel : out) {
                    ASSERT_NEAR(pixel.r, 0.5f, 1e-3f);
                }
                continue;
            }
            float sum = 0.0f;
            for (const glm::vec4& pixel : out) {
                sum += pixel.r;
            }
            EXPECT_NEAR(sum, 1.0f, 2e-3f); // weights add up to one
            int dx = horizontal ? 1 : 0;
            int dy = horizontal ? 0 : 1;
            for (int step = 1; step <= 4; ++step) {
                EXPECT_NEAR(target.at(out, 8 + dx * step, 8 + dy * step).r,
                            target.at(out, 8 - dx * step, 8 - dy * step).r, 1e-4f);
                EXPECT_LT(target.at(out, 8 + dx * step, 8 + dy * step).r,
                          target.at(out, 8 + dx * (step - 1), 8 + dy * (step - 1)).r);
            }
            EXPECT_GT(target.at(out, 8 + dx * 2, 8 + dy * 2).r, 0.0f);
            EXPECT_EQ(target.at(out, 8 + dy, 8 + dx).r, 0.0f); // nothing across the pass direction
        }
    }
}

TEST_F(BloomPasses, CompositionAddsTheBloomWhenOnAndToneMapsIntoDisplayRange) {
    auto compose = loadProgram("bloom_final");
    FloatTarget target(4, 4, 1);
    auto run = [&](float sceneValue, float blurValue, int bloomOn, float exposure) {
        std::vector<float> sceneTexels(16 * 4, sceneValue);
        std::vector<float> blurTexels(16 * 4, blurValue);
        GLuint sceneTexture = makeTexture(4, 4, GL_RGBA32F, GL_FLOAT, sceneTexels.data(), GL_NEAREST);
        GLuint blurTexture = makeTexture(4, 4, GL_RGBA32F, GL_FLOAT, blurTexels.data(), GL_NEAREST);
        compose->use();
        compose->setUniform("scene", 0);
        compose->setUniform("bloomBlur", 1);
        compose->setUniform("bloom", bloomOn);
        compose->setUniform("exposure", exposure);
        compose->setUniform("bloomStrength", 0.6f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneTexture);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, blurTexture);
        target.clear();
        drawScreenQuad();
        glm::vec4 pixel = target.at(target.read(0), 2, 2);
        glDeleteTextures(1, &sceneTexture);
        glDeleteTextures(1, &blurTexture);
        return pixel;
    };
    EXPECT_EQ(run(0.0f, 0.0f, 1, 0.8f), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(run(0.0f, 2.0f, 0, 0.8f).r, 0.0f); // bloom off ignores the blur
    EXPECT_GT(run(0.0f, 2.0f, 1, 0.8f).r, 0.1f);
    EXPECT_GT(run(0.2f, 0.0f, 1, 1.6f).r, run(0.2f, 0.0f, 1, 0.8f).r);
    float mid = run(0.2f, 0.0f, 1, 0.8f).r;
    EXPECT_GT(mid, 0.2f); // gamma lifts the dark tones
    EXPECT_LT(mid, 1.0f);
    glm::vec4 blinding = run(1000.0f, 1000.0f, 1, 0.8f);
    EXPECT_LE(blinding.r, 1.0f);
    EXPECT_GT(blinding.r, 0.95f);
}

} // namespace
