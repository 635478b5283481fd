/*
 * Checks how initFramework and releaseFramework treat the current OpenGL program, using a real 16
 * x 16 context for each test. The state they share is GL_CURRENT_PROGRAM, read before and after
 * each call: with none set, a fallback is installed and later destroyed, while a program already
 * in use stays. Without a current context, initFramework returns false.
 */
#include "framework/framework.h"
#include "framework/shader.h"

#include "support/gl_context.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Zero means that no program is in use. OpenGL hands the name back as a signed integer, hence the
// cast before comparing.
GLuint currentProgram() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return static_cast<GLuint>(program);
}

TEST(FrameworkStart, AFreshContextGetsTheFallbackProgramUntilReleased) {
    GlContext context(16, 16);
    ASSERT_TRUE(context.ok());
    ASSERT_EQ(currentProgram(), 0u);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(initFramework());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // the built-in program reads no files
    GLuint fallback = currentProgram();
    ASSERT_NE(fallback, 0u);

    // It draws attribute 0 red, with z negated: a triangle at z = +0.5 lands at depth 0.25.
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    const float triangle[] = {-3.0f, -1.0f, 0.5f, 3.0f, -1.0f, 0.5f, 0.0f, 3.0f, 0.5f};
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glViewport(0, 0, 16, 16);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    // The far value lets the triangle pass the default less-than depth test. Its z of 0.5 becomes
    // -0.5, and (-0.5 + 1) / 2 = 0.25.
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    std::uint8_t pixel[4] = {};
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    float depth = 0.0f;
    glReadPixels(8, 8, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.25f, 0.01f);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);

    // Again while the fallback is current: nothing new is built.
    EXPECT_TRUE(initFramework());
    EXPECT_EQ(currentProgram(), fallback);

    releaseFramework();
    EXPECT_EQ(currentProgram(), 0u);
    // OpenGL puts off deleting a program that is still current, so this holds only once the
    // fallback is both unbound and deleted.
    EXPECT_FALSE(glIsProgram(fallback));
    releaseFramework(); // nothing left to release
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(FrameworkStart, AGameProgramAlreadyCurrentIsLeftAlone) {
    GlContext context(16, 16);
    ASSERT_TRUE(context.ok());
    testing::internal::CaptureStdout();
    Shader game("assets/shaders/color.vert", "assets/shaders/color.frag");
    // Ends the capture and drops whatever building the shader printed.
    testing::internal::GetCapturedStdout();
    game.use();
    EXPECT_TRUE(initFramework());
    EXPECT_EQ(currentProgram(), game.id());
    releaseFramework();
    EXPECT_EQ(currentProgram(), game.id()); // there was no fallback to destroy
}

TEST(FrameworkStart, NoCurrentContextIsReportedAndRefused) {
    GlContext context(16, 16);
    ASSERT_TRUE(context.ok());
    glfwMakeContextCurrent(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(initFramework());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No context available. Exiting.\n");
    // Makes the context current again before GlContext is destroyed; the EXPECT checks above do
    // not return early, so a failure still reaches this line.
    glfwMakeContextCurrent(context.window());
}

} // namespace
