// The HUD and screens drawing on the real context: the window size they draw at, prompts that stay
// visible over the finished bloom picture, and the state the minimap overlay leaves behind.
#include "framework/shader.h"
#include "render/bloom.h"
#include "render/hud.h"
#include "render/menu_screens.h"
#include "render/text.h"
#include "support/gl_context.h"
#include "support/hud_font.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

class HudOnContextTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        ASSERT_TRUE(font.ok());
        text = Text::create(font.face());
        textProgram = Shader::create("assets/shaders/text.vert", "assets/shaders/text.frag");
    }

    glm::mat4 projectionInUse() const {
        glm::mat4 projection(0.0f);
        glGetUniformfv(textProgram->id(), glGetUniformLocation(textProgram->id(), "projection"),
                       glm::value_ptr(projection));
        return projection;
    }

    GlContext context{64, 64};
    HudFont font;
    std::shared_ptr<Text> text;
    std::shared_ptr<Shader> textProgram;
};

TEST_F(HudOnContextTest, EveryLineDrawsAtTheCurrentWindowSize) {
    SessionState session;
    session.nearKey1 = true;
    MenuScreens screens(text, text, text, text);
    const std::vector<std::pair<const char*, std::function<void()>>> draws = {
        {"time", [&] { drawHudLine(textProgram, *text, timeLeftLine(session, 300, 200), 300, 200); }},
        {"keys", [&] { drawHudLine(textProgram, *text, keyCounterLine(session, 200), 300, 200); }},
        {"frame rate", [&] { drawHudLine(textProgram, *text, frameRateLine(60.0f), 300, 200); }},
        {"prompts", [&] { drawPromptLines(textProgram, *text, promptLines(session, 300, 200), 300, 200); }},
        {"title", [&] { screens.drawTitleScreen(textProgram, 300.0f, 200.0f); }},
        {"won", [&] { screens.drawWonScreen(textProgram, 300.0f, 200.0f); }},
        {"lost", [&] { screens.drawLostScreen(textProgram, 300.0f, 200.0f); }},
    };
    for (const auto& [what, draw] : draws) {
        textProgram->use();
        textProgram->setUniform("projection", glm::mat4(1.0f));
        draw();
        EXPECT_EQ(projectionInUse(), glm::ortho(0.0f, 300.0f, 0.0f, 200.0f)) << what;
    }
}

TEST_F(HudOnContextTest, PromptsShowOverTheComposedPicture) {
    constexpr int size = 64;
    const auto blurProgram = Shader::create("assets/shaders/blur.vert", "assets/shaders/blur.frag");
    const auto composeProgram =
        Shader::create("assets/shaders/bloom_final.vert", "assets/shaders/bloom_final.frag");
    Bloom bloom(size, size, *blurProgram, *composeProgram);

    // A stand-in for the window: colour and depth, like the default framebuffer.
    GLuint colour = 0, depth = 0, window = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    glGenFramebuffers(1, &window);
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    glViewport(0, 0, size, size);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The playing frame's end: a dark scene composed onto the window, which writes the window's depth.
    bloom.bindSceneTarget();
    bloom.bindWindowTarget();
    bloom.blur();
    glBindFramebuffer(GL_FRAMEBUFFER, window);
    bloom.compose(0.8f);

    SessionState session;
    session.nearKey2 = true;
    drawPromptLines(textProgram, *text, promptLines(session, size, size), size, size);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "the depth test is given back";

    std::vector<unsigned char> pixels(size * size * 4);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &window);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &colour);

    // "PRESS ..." starts at the centre (32, 32) and runs up and to the right; nothing left of it.
    int brightestRight = 0, brightestLeft = 0;
    for (int y = 32; y < 56; ++y) {
        for (int x = 0; x < size; ++x) {
            int& brightest = x >= 32 ? brightestRight : brightestLeft;
            brightest = std::max<int>(brightest, pixels[(y * size + x) * 4]);
        }
    }
    EXPECT_GT(brightestRight, 200);
    EXPECT_EQ(brightestLeft, 0);
}

TEST_F(HudOnContextTest, MinimapOverlayDrawsBlendedWithoutDepthAndLeavesTheHudState) {
    glDisable(GL_DEPTH_TEST);
    GLboolean depthDuring = GL_TRUE, blendDuring = GL_FALSE;
    GLint source = 0, destination = 0;
    drawMinimapBlended([&] {
        depthDuring = glIsEnabled(GL_DEPTH_TEST);
        blendDuring = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    });
    EXPECT_FALSE(depthDuring);
    EXPECT_TRUE(blendDuring);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << "on after the map, whatever it was";
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

} // namespace
