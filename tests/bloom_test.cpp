// The bloom chain on the real context with the game's blur and composition programs.
#include "framework/shader.h"
#include "render/bloom.h"
#include "render/renderer.h"
#include "support/gl_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class BloomTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        blurProgram = Shader::create("assets/shaders/blur.vert", "assets/shaders/blur.frag");
        composeProgram = Shader::create("assets/shaders/bloom_final.vert", "assets/shaders/bloom_final.frag");
        maskProgram = Shader::create("assets/shaders/blur.vert", "assets/shaders/blur_mask.frag");
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }

    GlContext context{64, 64};
    std::shared_ptr<Shader> blurProgram;
    std::shared_ptr<Shader> composeProgram;
    std::shared_ptr<Shader> maskProgram;
};

struct TextureSize {
    GLint width = 0, height = 0, format = 0;
};

TextureSize textureSize(GLuint texture) {
    TextureSize size;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &size.format);
    glBindTexture(GL_TEXTURE_2D, 0);
    return size;
}

TEST_F(BloomTest, TargetsHaveTheConstructionSize) {
    testing::internal::CaptureStdout();
    Bloom bloom(2600, 1600, *blurProgram, *composeProgram);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "every target is complete";

    for (const GLuint texture : {bloom.colourBufferId(0), bloom.colourBufferId(1), bloom.pingPongTextureId(0),
                                 bloom.pingPongTextureId(1)}) {
        const TextureSize size = textureSize(texture);
        EXPECT_EQ(size.width, 2600);
        EXPECT_EQ(size.height, 1600);
        EXPECT_EQ(size.format, GL_RGBA16F);
    }
    GLint width = 0, height = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, bloom.depthRenderbufferId());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(width, 2600);
    EXPECT_EQ(height, 1600);

    // The scene target draws into both colour outputs, and clears leave framebuffer 0 bound afterwards.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    bloom.bindSceneTarget();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), bloom.sceneFramebufferId());
    GLint output0 = 0, output1 = 0;
    glGetIntegerv(GL_DRAW_BUFFER0, &output0);
    glGetIntegerv(GL_DRAW_BUFFER1, &output1);
    EXPECT_EQ(output0, GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(output1, GL_COLOR_ATTACHMENT1);
    bloom.bindWindowTarget();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(bloom.quadVertexArrayId(), 0u) << "the quad waits for its first use";
}

TEST_F(BloomTest, ResizeMakesTargetsOfTheNewSizeOncePerChange) {
    Bloom bloom(64, 40, *blurProgram, *composeProgram);
    const GLuint firstColour = bloom.colourBufferId(0);
    bloom.resize(64, 40);
    EXPECT_EQ(bloom.colourBufferId(0), firstColour) << "the same size keeps the targets";

    testing::internal::CaptureStdout();
    bloom.resize(96, 30);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "every new target is complete";
    EXPECT_EQ(bloom.getWidth(), 96);
    EXPECT_EQ(bloom.getHeight(), 30);
    for (const GLuint texture : {bloom.colourBufferId(0), bloom.colourBufferId(1), bloom.pingPongTextureId(0),
                                 bloom.pingPongTextureId(1)}) {
        const TextureSize size = textureSize(texture);
        EXPECT_EQ(size.width, 96);
        EXPECT_EQ(size.height, 30);
    }
    GLint height = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, bloom.depthRenderbufferId());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(height, 30);
    EXPECT_FALSE(glIsTexture(firstColour) && bloom.colourBufferId(0) != firstColour &&
                 bloom.colourBufferId(1) != firstColour)
        << "the old targets are deleted";
}

TEST_F(BloomTest, EmptyTargetsAreReportedToTheCallerAndCreationGoesOn) {
    testing::internal::CaptureStdout();
    {
        Bloom bloom(0, 0, *blurProgram, *composeProgram);
        EXPECT_NE(bloom.pingPongFramebufferId(1), 0u);
        // The blur's targets are at least 1 x 1 (a 1-pixel window's half-size blur is not empty).
        EXPECT_EQ(bloom.targetProblem(), "Color-Framebuffer not complete!");
        bloom.resize(8, 8);
        EXPECT_EQ(bloom.targetProblem(), "");
    }
    // The caller decides what to say and whether to go on.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// What the driver has bound at the moment each blur pass draws.
struct PassBindings {
    GLint drawFramebuffer = -1;
    GLint activeUnit = -1;
    GLint sourceTexture = -1;
    GLint horizontal = -1;
    bool operator==(const PassBindings& other) const {
        return drawFramebuffer == other.drawFramebuffer && activeUnit == other.activeUnit &&
               sourceTexture == other.sourceTexture && horizontal == other.horizontal;
    }
};

void PrintTo(const PassBindings& p, std::ostream* os) {
    *os << "{framebuffer " << p.drawFramebuffer << ", unit " << p.activeUnit - GL_TEXTURE0 << ", texture "
        << p.sourceTexture << ", horizontal " << p.horizontal << "}";
}

struct PassRecorder {
    std::vector<PassBindings> passes;
    static void record(void* context) {
        PassBindings pass;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &pass.drawFramebuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &pass.activeUnit);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &pass.sourceTexture);
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetUniformiv(program, glGetUniformLocation(program, "horizontal"), &pass.horizontal);
        static_cast<PassRecorder*>(context)->passes.push_back(pass);
    }
};

TEST_F(BloomTest, BlurPassesAlternateBetweenThePingPongTargets) {
    Bloom bloom(32, 32, *blurProgram, *composeProgram);
    PassRecorder recorder;
    bloom.setPassObserver(&PassRecorder::record, &recorder);
    const GLint framebuffer[2] = {static_cast<GLint>(bloom.pingPongFramebufferId(0)),
                                  static_cast<GLint>(bloom.pingPongFramebufferId(1))};
    const GLint texture[2] = {static_cast<GLint>(bloom.pingPongTextureId(0)),
                              static_cast<GLint>(bloom.pingPongTextureId(1))};
    const GLint bright = static_cast<GLint>(bloom.colourBufferId(1));

    std::vector<PassBindings> expected;
    for (int pass = 0; pass < 10; ++pass) {
        const bool horizontal = pass % 2 == 0;
        // Horizontal passes write target 1, vertical ones target 0; each reads what the previous wrote.
        expected.push_back({framebuffer[horizontal ? 1 : 0], GL_TEXTURE0,
                            pass == 0 ? bright : texture[horizontal ? 0 : 1], horizontal ? 1 : 0});
    }

    // Run twice: the second series starts again from the scene's bright output. Unit 1 is left active
    // before each, as the textured minimap leaves it; the blur must still read through unit 0.
    for (int series = 0; series < 2; ++series) {
        recorder.passes.clear();
        glActiveTexture(GL_TEXTURE1);
        bloom.blur();
        EXPECT_EQ(recorder.passes, expected) << "series " << series;
        EXPECT_TRUE(bloom.isHorizontal());
    }

    GLint bound = -1, program = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(program, 0);

    // The composition samples the scene on unit 0 and the last blur result, ping-pong texture 0, on unit 1.
    bloom.compose(0.8f);
    GLint activeUnit = 0, onUnit1 = 0, onUnit0 = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &onUnit1);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &onUnit0);
    EXPECT_EQ(activeUnit, GL_TEXTURE1);
    EXPECT_EQ(onUnit1, texture[0]);
    EXPECT_EQ(onUnit0, static_cast<GLint>(bloom.colourBufferId(0)));
}

// Renders a frame whose scene target holds one bright pixel in the bright output (and optionally one
// plain pixel in the scene colour), blurs, composes into a fresh 8-bit target and reads it back.
// With and without the passes limited to the blocks near light.
class BloomPictureTest : public BloomTest, public testing::WithParamInterface<bool> {
protected:
    Shader* mask() const { return GetParam() ? maskProgram.get() : nullptr; }

    static constexpr int size = 64;

    void SetUp() override {
        BloomTest::SetUp();
        glViewport(0, 0, size, size);
        glGenTextures(1, &output);
        glBindTexture(GL_TEXTURE_2D, output);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &outputFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void TearDown() override {
        glDeleteFramebuffers(1, &outputFramebuffer);
        glDeleteTextures(1, &output);
    }

    static void paintPixel(int buffer, int x, int y, float value) {
        const float colour[4] = {value, value, value, 1.0f};
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, 1, 1);
        glClearBufferfv(GL_COLOR, buffer, colour);
        glDisable(GL_SCISSOR_TEST);
    }

    // Red channel of the blurred bright image (ping-pong texture 0) and of the composed picture.
    void frame(Bloom& bloom, bool withLights, float exposure = 0.8f) {
        bloom.bindSceneTarget();
        if (withLights) {
            paintPixel(1, 20, 20, 8.0f); // a flame in the bright output
            paintPixel(0, 50, 50, 1.0f); // a lit wall in the scene colour only
        }
        bloom.bindWindowTarget();
        bloom.blur();
        blurred.assign(size * size * 4, -1.0f);
        glBindTexture(GL_TEXTURE_2D, bloom.pingPongTextureId(0));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, blurred.data());
        glBindFramebuffer(GL_FRAMEBUFFER, outputFramebuffer);
        bloom.compose(exposure);
        composed.assign(size * size * 4, 255);
        glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, composed.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    float blurredAt(int x, int y) const { return blurred[(y * size + x) * 4]; }
    int composedAt(int x, int y) const { return composed[(y * size + x) * 4]; }

    GLuint output = 0;
    GLuint outputFramebuffer = 0;
    std::vector<float> blurred;
    std::vector<unsigned char> composed;
};

TEST_P(BloomPictureTest, BrightPixelGlowsIntoItsNeighbours) {
    Bloom bloom(size, size, *blurProgram, *composeProgram, 1, mask());
    frame(bloom, true);

    EXPECT_GT(blurredAt(20, 20), blurredAt(22, 20));
    EXPECT_GT(blurredAt(22, 20), blurredAt(26, 20));
    EXPECT_GT(blurredAt(26, 20), 0.0f);
    EXPECT_GT(blurredAt(20, 26), 0.0f) << "both directions are blurred";
    EXPECT_GT(blurredAt(24, 24), 0.0f);
    EXPECT_FLOAT_EQ(blurredAt(62, 62), 0.0f);
    EXPECT_FLOAT_EQ(blurredAt(50, 50), 0.0f) << "the scene colour is not blurred";

    EXPECT_GT(composedAt(20, 20), composedAt(23, 20));
    EXPECT_GT(composedAt(23, 20), 0);
    EXPECT_GT(composedAt(20, 23), 0);
    EXPECT_GT(composedAt(50, 50), 128) << "the scene colour reaches the window";
    EXPECT_EQ(composedAt(52, 50), 0);
    EXPECT_EQ(composedAt(62, 2), 0);
}

TEST_P(BloomPictureTest, DarkSceneStaysDarkEvenAfterABrightFrame) {
    Bloom bloom(size, size, *blurProgram, *composeProgram, 1, mask());
    frame(bloom, true);
    frame(bloom, false);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            ASSERT_EQ(blurredAt(x, y), 0.0f) << x << "," << y;
            ASSERT_EQ(composedAt(x, y), 0) << x << "," << y;
        }
    }
}

// The player's brightness is a factor on the composition's exposure: at its default the picture is
// the designed one to the bit; a step up brightens a lit wall and the glow, and black stays black.
TEST_P(BloomPictureTest, BrightnessDefaultKeepsThePictureAndAStepBrightensIt) {
    Bloom bloom(size, size, *blurProgram, *composeProgram, 1, mask());
    frame(bloom, true, look::composeExposure);
    const std::vector<unsigned char> designed = composed;
    frame(bloom, true, look::brightnessExposure(RendererSettings{}.brightness));
    EXPECT_TRUE(composed == designed) << "the default brightness changed the picture";
    frame(bloom, true, look::brightnessExposure(1.1f));
    EXPECT_GT(composedAt(50, 50), designed[(50 * size + 50) * 4]);
    EXPECT_GT(composedAt(23, 20), designed[(20 * size + 23) * 4]);
    EXPECT_EQ(composedAt(62, 2), 0);
    frame(bloom, true, look::brightnessExposure(0.9f));
    EXPECT_LT(composedAt(50, 50), designed[(50 * size + 50) * 4]);
}

INSTANTIATE_TEST_SUITE_P(WholeAndNearLight, BloomPictureTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnlyNearLight" : "WholeTargets";
                         });

// The blurred floats of a few frames of scattered light, limited to the blocks near it and over the
// whole targets: they must not differ in a single bit, at full and half blur size, with the scene
// in a corner of its targets, and after light has moved away.
TEST_F(BloomTest, BlurringOnlyNearLightGivesTheSameFloatsAsWholePasses) {
    struct Case {
        int divisor, sceneWidth, sceneHeight;
    };
    const Case cases[] = {{1, 200, 120}, {2, 200, 120}, {1, 150, 77}, {2, 131, 90}};
    const int width = 200, height = 120;
    // Blending left on by earlier drawing must not keep last frame's mask alive.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.divisor) + ", " + std::to_string(c.sceneWidth));
        Bloom whole(width, height, *blurProgram, *composeProgram, c.divisor);
        Bloom nearLight(width, height, *blurProgram, *composeProgram, c.divisor, maskProgram.get());
        whole.setViewports(width, height, c.sceneWidth, c.sceneHeight);
        nearLight.setViewports(width, height, c.sceneWidth, c.sceneHeight);
        std::mt19937 random(5);
        std::vector<float> bright(width * height * 4);
        for (int frame = 0; frame < 5; ++frame) {
            // Frame 0: light in every corner and along the edges; then a few scattered flames and
            // single texels (one of them tiny); the last two frames are dark.
            std::fill(bright.begin(), bright.end(), 0.0f);
            auto light = [&](int x, int y, float value) {
                if (x >= 0 && x < width && y >= 0 && y < height) {
                    float* texel = &bright[(y * width + x) * 4];
                    texel[0] = value;
                    texel[1] = value * 0.6f;
                    texel[2] = value * 0.1f;
                    texel[3] = 1.0f;
                }
            };
            if (frame == 0) {
                for (int x : {0, c.sceneWidth / 2, c.sceneWidth - 1}) {
                    for (int y : {0, c.sceneHeight / 2, c.sceneHeight - 1}) {
                        light(x, y, 9.0f);
                    }
                }
            } else if (frame < 3) {
                std::uniform_int_distribution<int> x(0, c.sceneWidth - 1), y(0, c.sceneHeight - 1);
                for (int flame = 0; flame < 3; ++flame) {
                    const int cx = x(random), cy = y(random);
                    for (int dy = -3; dy <= 3; ++dy) {
                        for (int dx = -2; dx <= 2; ++dx) {
                            light(cx + dx, cy + dy, 4.0f - std::abs(dy));
                        }
                    }
                }
                light(x(random), y(random), 1e-7f);
                light(x(random), y(random), 30.0f);
            }
            std::vector<float> results[2];
            int index = 0;
            for (Bloom* bloom : {&whole, &nearLight}) {
                bloom->bindSceneTarget();
                glBindTexture(GL_TEXTURE_2D, bloom->colourBufferId(1));
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, bright.data());
                bloom->bindWindowTarget();
                bloom->blur();
                TextureSize size = textureSize(bloom->pingPongTextureId(0));
                results[index].assign(static_cast<size_t>(size.width) * size.height * 4, -1.0f);
                glBindTexture(GL_TEXTURE_2D, bloom->pingPongTextureId(0));
                glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, results[index].data());
                ++index;
            }
            ASSERT_EQ(results[0].size(), results[1].size());
            const int blurWidth = width / c.divisor;
            for (size_t at = 0; at < results[0].size(); ++at) {
                // Only the viewport's pixels are the blur's: the rest of the targets is unused.
                const int x = static_cast<int>(at / 4) % blurWidth, y = static_cast<int>(at / 4) / blurWidth;
                if (x >= c.sceneWidth / c.divisor || y >= c.sceneHeight / c.divisor) {
                    continue;
                }
                ASSERT_EQ(std::memcmp(&results[0][at], &results[1][at], sizeof(float)), 0)
                    << "frame " << frame << " at " << x << "," << y << ": " << results[0][at] << " against "
                    << results[1][at];
            }
            if (frame == 4) {
                EXPECT_EQ(nearLight.lastBlurCorners(), 0) << "a dark frame after a dark frame blurs nothing";
            } else {
                EXPECT_GT(nearLight.lastBlurCorners(), 0);
            }
        }
    }
    glDisable(GL_BLEND);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The bright part the full picture's shaders write beside each colour.
std::vector<float> brightPartOf(std::vector<float> colour) {
    for (std::size_t at = 0; at < colour.size(); at += 4) {
        const float luminance = 0.2126f * colour[at] + 0.7152f * colour[at + 1] + 0.0722f * colour[at + 2];
        const float share = std::max(luminance - 1.0f, 0.0f) / std::max(luminance, 1e-4f);
        for (int k = 0; k < 3; ++k) {
            colour[at + k] *= share;
        }
    }
    return colour;
}

// A bound framebuffer onto a new 8-bit picture of the size given (its texture in `texture`).
GLuint pictureTarget(int width, int height, GLuint& texture) {
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return framebuffer;
}

// The bloom's blur and composition of what its targets hold, read back from a picture of the size given.
std::vector<unsigned char> blurredAndComposed(Bloom& bloom, int width, int height) {
    bloom.bindWindowTarget();
    bloom.blur();
    GLuint output = 0;
    const GLuint framebuffer = pictureTarget(width, height, output);
    glViewport(0, 0, width, height);
    bloom.compose(look::composeExposure);
    // A stretch onto the window leaves the composition's own target bound.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    std::vector<unsigned char> picture(static_cast<std::size_t>(width) * height * 4, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &output);
    return picture;
}

// The fast picture's passes at a quarter of the scene's size spread the light as the full
// picture's ten passes do, though they take the bright part of the scene's colour themselves (of
// 2 × 2 texels at a time, so a flame's rim glows a shade less): the composed pictures of a few
// flames and sparks agree within a few levels, and light beyond the corner of the targets the
// scene uses stays out.
TEST_F(BloomTest, WideBlurComposesTheTenPassesPicture) {
    const auto wideProgram = Shader::create("assets/shaders/blur.vert", "assets/shaders/blur_wide.frag");
    const int width = 160, height = 96;
    struct Case {
        int sceneWidth, sceneHeight;
    };
    for (const Case c : {Case{160, 96}, Case{124, 70}}) {
        SCOPED_TRACE(c.sceneWidth);
        Bloom tenPasses(width, height, *blurProgram, *composeProgram);
        Bloom wide(width, height, *blurProgram, *composeProgram, 4);
        wide.setWideBlur(wideProgram.get());
        std::vector<float> scene(width * height * 4, 0.0f);
        const auto light = [&](std::vector<float>& image, int x, int y, float value) {
            float* texel = &image[(y * width + x) * 4];
            texel[0] = value;
            texel[1] = value * 0.6f;
            texel[2] = value * 0.1f;
            texel[3] = 1.0f;
        };
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                light(scene, 40 + dx, 40 + dy, 4.0f - std::abs(dy) * 0.8f); // a flame
            }
        }
        light(scene, 90, 25, 30.0f); // sparks
        light(scene, 91, 60, 12.0f);
        light(scene, 100, 20, 0.5f); // a lit wall, not blurred
        // The ten passes read the bright part the scene's shaders write beside the colour.
        const std::vector<float> bright = brightPartOf(scene);
        // The wide passes pull it out of the colour, where a bigger scene left light beyond this
        // one's corner: the ten passes would pull it in, the wide ones get the left-overs. What
        // lies in the unwritten bright target must not count at all.
        std::vector<float> leftOver = scene, unwritten(width * height * 4, 50.0f);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (x >= c.sceneWidth || y >= c.sceneHeight) {
                    light(leftOver, x, y, 50.0f);
                }
            }
        }
        std::vector<unsigned char> pictures[2];
        int index = 0;
        for (Bloom* bloom : {&tenPasses, &wide}) {
            bloom->setViewports(c.sceneWidth, c.sceneHeight, c.sceneWidth, c.sceneHeight);
            for (int buffer = 0; buffer < 2; ++buffer) {
                glBindTexture(GL_TEXTURE_2D, bloom->colourBufferId(buffer));
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT,
                                bloom == &wide ? (buffer == 0 ? leftOver.data() : unwritten.data())
                                               : (buffer == 0 ? scene.data() : bright.data()));
            }
            pictures[index] = blurredAndComposed(*bloom, c.sceneWidth, c.sceneHeight);
            ++index;
        }
        int worst = 0;
        double sum = 0.0;
        int glowing = 0;
        for (size_t at = 0; at < pictures[0].size(); ++at) {
            if (at % 4 == 3) {
                continue;
            }
            const int difference = std::abs(pictures[0][at] - pictures[1][at]);
            worst = std::max(worst, difference);
            sum += difference;
            glowing += pictures[0][at] > 0 ? 1 : 0;
        }
        EXPECT_GT(glowing, static_cast<int>(pictures[0].size() / 8)) << "the flame lights a good part";
        // A lone spark's glow is centred on its block of 4 × 4 texels: beside it up to 16 levels.
        EXPECT_LE(worst, 16);
        EXPECT_LT(sum / static_cast<double>(pictures[0].size() * 3 / 4), 1.0);
        const auto at = [&](int picture, int x, int y) {
            return pictures[picture][(y * c.sceneWidth + x) * 4];
        };
        // The glow above the flame reaches as far, and the top right corner stays dark.
        EXPECT_GT(at(1, 40, 55), 0);
        EXPECT_NEAR(at(1, 40, 55), at(0, 40, 55), 3);
        EXPECT_EQ(at(1, c.sceneWidth - 1, c.sceneHeight - 1), 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Drawn smaller than the window, the fast scene's glow covers as much of the picture as the full
// picture's: the blur spreads it by the scene's share of the window, not by the scene's texels.
TEST_F(BloomTest, WideBlurGlowsOverTheSameShareOfTheWindowAtAnyScale) {
    const auto wideProgram = Shader::create("assets/shaders/blur.vert", "assets/shaders/blur_wide.frag");
    const int window = 200;
    // The picture the window shows of a flame a tenth of the window wide and high in the middle,
    // drawn at `scene` texels a side.
    const auto windowPicture = [&](Bloom& bloom, int scene) {
        bloom.setComposeAtSceneSize(true);
        bloom.setViewports(window, window, scene, scene);
        std::vector<float> colour(static_cast<std::size_t>(window) * window * 4, 0.0f);
        const int side = std::max(1, scene / 10);
        for (int y = (scene - side) / 2; y < (scene + side) / 2; ++y) {
            for (int x = (scene - side) / 2; x < (scene + side) / 2; ++x) {
                float* texel = &colour[(static_cast<std::size_t>(y) * window + x) * 4];
                texel[0] = 6.0f;
                texel[1] = 3.6f;
                texel[2] = 0.6f;
                texel[3] = 1.0f;
            }
        }
        const std::vector<float> bright = brightPartOf(colour);
        for (int buffer = 0; buffer < 2; ++buffer) {
            glBindTexture(GL_TEXTURE_2D, bloom.colourBufferId(buffer));
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, window, window, GL_RGBA, GL_FLOAT,
                            buffer == 0 ? colour.data() : bright.data());
        }
        return blurredAndComposed(bloom, window, window);
    };
    // Mean difference per channel.
    const auto compare = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        double sum = 0.0;
        for (std::size_t at = 0; at < a.size(); ++at) {
            sum += at % 4 == 3 ? 0 : std::abs(a[at] - b[at]);
        }
        return sum / static_cast<double>(a.size() * 3 / 4);
    };
    Bloom full(window, window, *blurProgram, *composeProgram);
    const std::vector<unsigned char> fullPicture = windowPicture(full, window);
    for (const int scene : {200, 140, 80, 50}) {
        SCOPED_TRACE(scene);
        Bloom fast(window, window, *blurProgram, *composeProgram, 4);
        fast.setWideBlur(wideProgram.get());
        const double difference = compare(windowPicture(fast, scene), fullPicture);
        // Spread by the scene's texels the glow was 4 to 5 times too wide (2.8 to 17.6 levels off).
        // At a quarter of the window the average over 4 × 4 texels alone is wider than the glow.
        EXPECT_LT(difference, scene >= 80 ? 1.0 : 3.0);
        // Where the average and the stretch spread the glow far enough, the Gaussians are left out.
        EXPECT_EQ(fast.lastWideBlurPasses(), scene >= 140 ? 3 : 1);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BloomTest, DestructionDeletesOnlyWhatTheBloomCreated) {
    // Objects of someone else, made before the Bloom: they must survive it.
    GLuint otherArray = 0, otherBuffer = 0;
    glGenVertexArrays(1, &otherArray);
    glBindVertexArray(otherArray);
    glBindVertexArray(0);
    glGenBuffers(1, &otherBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, otherBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLuint sceneFramebuffer = 0, pingPong = 0, colour = 0, depth = 0;
    {
        Bloom unused(16, 16, *blurProgram, *composeProgram);
        EXPECT_EQ(unused.quadVertexArrayId(), 0u);
        EXPECT_EQ(unused.quadBufferId(), 0u);
        sceneFramebuffer = unused.sceneFramebufferId();
        pingPong = unused.pingPongFramebufferId(1);
        colour = unused.colourBufferId(0);
        depth = unused.depthRenderbufferId();
    }
    EXPECT_TRUE(glIsVertexArray(otherArray));
    EXPECT_TRUE(glIsBuffer(otherBuffer));
    EXPECT_FALSE(glIsFramebuffer(sceneFramebuffer));
    EXPECT_FALSE(glIsFramebuffer(pingPong));
    EXPECT_FALSE(glIsTexture(colour));
    EXPECT_FALSE(glIsRenderbuffer(depth));

    GLuint quadArray = 0, quadBuffer = 0;
    {
        Bloom used(16, 16, *blurProgram, *composeProgram);
        used.renderQuad();
        used.renderQuad();
        quadArray = used.quadVertexArrayId();
        quadBuffer = used.quadBufferId();
        EXPECT_TRUE(glIsVertexArray(quadArray));
        GLint bytes = 0;
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(bytes, 80);
    }
    EXPECT_FALSE(glIsVertexArray(quadArray));
    EXPECT_FALSE(glIsBuffer(quadBuffer));
    EXPECT_TRUE(glIsVertexArray(otherArray));

    glDeleteVertexArrays(1, &otherArray);
    glDeleteBuffers(1, &otherBuffer);
}

} // namespace

// The fast picture's stretch onto the window on a small synthetic scene (a hard vertical edge over
// a flat band), four window pixels to a scene texel each way: flat areas come out exactly as the
// filtered copy gives them, and the edge passes more steeply than the copy's ramp, never beyond the
// two sides' levels.
TEST_F(BloomTest, UpscaleKeepsEdgesSharpAndFlatAreasAsTheyWere) {
    const auto upscale = Shader::create("assets/shaders/blur.vert", "assets/shaders/upscale.frag");
    constexpr int scene = 16, window = 64;
    std::vector<float> colour(scene * scene * 4, 1.0f);
    for (int y = 0; y < scene; ++y) {
        for (int x = 0; x < scene; ++x) {
            const float value = y >= 12 ? 0.3f : (x < 8 ? 0.05f : 0.9f);
            for (int k = 0; k < 3; ++k) {
                colour[(y * scene + x) * 4 + k] = value;
            }
        }
    }
    const std::vector<float> dark(scene * scene * 4, 0.0f);
    GLuint target = 0;
    const GLuint framebuffer = pictureTarget(window, window, target);
    std::vector<unsigned char> pictures[2];
    for (const bool sharp : {false, true}) {
        Bloom bloom(scene, scene, *blurProgram, *composeProgram);
        bloom.setComposeAtSceneSize(true);
        bloom.setUpscale(sharp ? upscale.get() : nullptr);
        bloom.setViewports(window, window, scene, scene);
        for (int output = 0; output < 2; ++output) {
            glBindTexture(GL_TEXTURE_2D, bloom.colourBufferId(output));
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, scene, scene, GL_RGBA, GL_FLOAT,
                            output == 0 ? colour.data() : dark.data());
        }
        bloom.blur();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, window, window);
        bloom.compose(0.8f);
        pictures[sharp].assign(window * window * 4, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadPixels(0, 0, window, window, GL_RGBA, GL_UNSIGNED_BYTE, pictures[sharp].data());
    }
    const auto red = [](const std::vector<unsigned char>& picture, int x, int y) {
        return static_cast<int>(picture[(y * window + x) * 4]);
    };
    // The flat band, away from the edge rows: the same as the copy's, and flat.
    const int flat = red(pictures[0], 2, 60);
    for (int y = 52; y < window; ++y) {
        for (int x = 0; x < window; ++x) {
            EXPECT_EQ(red(pictures[1], x, y), red(pictures[0], x, y)) << x << ", " << y;
            EXPECT_EQ(red(pictures[1], x, y), flat) << x << ", " << y;
        }
    }
    // Across the edge, a row well inside the upper part.
    const int low = red(pictures[0], 2, 20), high = red(pictures[0], 61, 20);
    ASSERT_GT(high - low, 100);
    // How far the row's pixels lie from either side's level, summed: the blur of the edge.
    int ramp[2] = {0, 0};
    for (const bool sharp : {false, true}) {
        for (int x = 0; x < window; ++x) {
            const int value = red(pictures[sharp], x, 20);
            EXPECT_GE(value, low);
            EXPECT_LE(value, high);
            ramp[sharp] += std::min(value - low, high - value);
        }
    }
    EXPECT_LT(ramp[1], ramp[0] * 4 / 5) << "the edge's blur, sharpened against filtered";
    EXPECT_GT(ramp[1], 0) << "the edge stays a blend, not a step";
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
