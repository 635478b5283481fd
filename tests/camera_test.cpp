/*
 * Checks a camera's perspective matrix and a window's pixel-space projection, first as plain
 * numbers, then as uniforms read back from a live shader program. The numeric tests need no GL;
 * the fixture's tests share one context and load the program anew for each test. windowProjection
 * keeps its last valid size from one call to the next, so a test that relies on the fallback must
 * first pass a good size itself.
 */
#include "render/camera.h"

#include "framework/shader.h"
#include "world/player.h"

#include "support/gl_context.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const glm::vec3 eye{2.0f, 3.0f, 4.0f};

Camera makeCamera(float aspect = 2.0f) {
    return Camera(60.0f, aspect, 0.1f, 100.0f);
}

// glm indexes the column first, so a failure message reads column, then row.
void expectMat4Near(const glm::mat4& actual, const glm::mat4& expected) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row], 1e-6f) << column << "," << row;
        }
    }
}

void expectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(CameraProjection, PerspectiveKeepsStartUpAspectWhileTheWindowProjectionFollows) {
    const Camera camera = makeCamera(2.0f);
    // The factor turns degrees into radians: half of 60 degrees is 30, whose tangent is about
    // 0.577. The y scale is therefore about 1.732 and the x scale, at aspect 2, half of that,
    // 0.866.
    const float t = std::tan(60.0f * 0.017453292f * 0.5f);
    glm::mat4 expected(0.0f);
    expected[0][0] = 1.0f / (t * 2.0f);
    expected[1][1] = 1.0f / t;
    expected[2][2] = -(100.0f + 0.1f) / (100.0f - 0.1f);
    // Puts the negated view z into w, which makes the later divide shrink distant things.
    expected[2][3] = -1.0f;
    expected[3][2] = -(2.0f * 100.0f * 0.1f) / (100.0f - 0.1f);
    expectMat4Near(camera.getProjectionMatrix(), expected);

    EXPECT_EQ(windowProjection(800, 600), glm::ortho(0.0f, 800.0f, 0.0f, 600.0f));
    const glm::mat4 resized = windowProjection(1000, 500);
    EXPECT_FLOAT_EQ(resized[0][0], 2.0f / 1000.0f);
    EXPECT_FLOAT_EQ(resized[1][1], 2.0f / 500.0f);
    // With a scale of 2 / 1000 and this shift, pixel 0 lands on -1 and pixel 1000 on +1.
    EXPECT_EQ(resized[3][0], -1.0f);
    EXPECT_EQ(resized[3][1], -1.0f);
    EXPECT_EQ(resized[2][2], -1.0f);
    // The window sizes asked for in between must not have reached the camera.
    expectMat4Near(camera.getProjectionMatrix(), expected);
}

TEST(CameraProjection, ANewAspectKeepsTheVerticalFieldOfView) {
    Camera camera = makeCamera(2.0f);
    const glm::mat4 wide = camera.getProjectionMatrix();
    camera.setAspect(1.0f);
    const glm::mat4 square = camera.getProjectionMatrix();
    EXPECT_FLOAT_EQ(square[1][1], wide[1][1]);
    // Only the x scale holds the aspect, as a divisor: going from 2 to 1 doubles it.
    EXPECT_FLOAT_EQ(square[0][0], wide[0][0] * 2.0f);
    EXPECT_FLOAT_EQ(square[2][2], wide[2][2]);
}

TEST(CameraProjection, MinimisedWindowKeepsTheLastValidSize) {
    // Sets the size to fall back on, whatever earlier tests left behind.
    const glm::mat4 before = windowProjection(1000, 500);
    for (const glm::ivec2 size :
         {glm::ivec2(1000, 0), glm::ivec2(0, 0), glm::ivec2(0, 500), glm::ivec2(-3, 7)}) {
        // One bad side rejects the pair: taking just the 7 from (-3, 7) would give 1000 x 7.
        const glm::mat4 projection = windowProjection(size.x, size.y);
        EXPECT_EQ(projection, before);
    }

    // The aspect a zero height gives (infinite, or NaN for 0/0) falls back to that size as well.
    for (const float aspect : {1000.0f / 0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f}) {
        const Camera camera = makeCamera(aspect);
        const glm::mat4 projection = camera.getProjectionMatrix();
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                EXPECT_TRUE(std::isfinite(projection[column][row]));
            }
        }
        // The y scale over the x scale is the aspect itself, here 1000 / 500.
        EXPECT_FLOAT_EQ(projection[1][1] / projection[0][0], 2.0f);
    }
}

// The camera handed to a real program, read back from the driver.
class CameraUniforms : public ::testing::Test {
protected:
    // Made once for the suite and deleted after its last test, when each fixture object has
    // already let go of its shader.
    static void SetUpTestSuite() { context = new GlContext(); }
    static void TearDownTestSuite() {
        delete context;
        context = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(context->ok());
        shader =
            std::make_shared<Shader>("tests/data/camera_uniforms.vert", "tests/data/camera_uniforms.frag");
        // glUniform calls write to the program in use, so this comes before the marks.
        shader->use();
        // Marks for the uniforms a call must leave alone.
        const glm::mat4 mark(7.0f);
        glUniformMatrix4fv(location("projection"), 1, GL_FALSE, &mark[0][0]);
        glUniformMatrix4fv(location("viewProjMatrix"), 1, GL_FALSE, &mark[0][0]);
    }

    GLint location(const char* name) const { return glGetUniformLocation(shader->id(), name); }

    glm::mat4 mat4(const char* name) const {
        // GL leaves the value untouched when a read fails, so a missing uniform shows up as zeros.
        glm::mat4 value(0.0f);
        glGetUniformfv(shader->id(), location(name), &value[0][0]);
        return value;
    }

    glm::vec3 vec3(const char* name) const {
        glm::vec3 value(0.0f);
        glGetUniformfv(shader->id(), location(name), &value.x);
        return value;
    }

    int integer(const char* name) const {
        // Neither 0 nor 1, so a failed read cannot pass for a flag.
        GLint value = -1;
        glGetUniformiv(shader->id(), location(name), &value);
        return value;
    }

    static GlContext* context;
    std::shared_ptr<Shader> shader;
};

GlContext* CameraUniforms::context = nullptr;

TEST_F(CameraUniforms, PerspectiveFormCarriesTheShakenEye) {
    PlayerState player;
    setYaw(player, 30.0f);
    startShake(player, 2.0f, 0.4f, 40.0f);
    turnPlayer(player, 0, 0, eye, 0.3f);
    Camera camera = makeCamera(2.0f);
    camera.follow(player);
    // With no offset, the doubled one checked below would pass unnoticed.
    ASSERT_NE(camera.getShakeOffset(), glm::vec3(0.0f));
    RendererSettings renderer;
    renderer.drawNormals = true;
    renderer.drawTexcoords = false;
    renderer.normalMapping = true;

    setCameraUniforms(*shader, camera, false, 800, 600, renderer);

    EXPECT_EQ(mat4("viewProjMatrix"), camera.getViewProjection());
    // The perspective form writes only the combined matrix; the mark is still there.
    EXPECT_EQ(mat4("projection"), glm::mat4(7.0f));
    // The position holds the offset already: the program sees it twice.
    EXPECT_EQ(vec3("camera_world"), camera.getPosition() + camera.getShakeOffset());
    expectVec3Near(vec3("camera_world"), eye + 2.0f * camera.getShakeOffset());
    EXPECT_EQ(vec3("cameraUp"), camera.getUp());
    expectVec3Near(vec3("cameraRight"), player.right, 1e-5f);
    EXPECT_EQ(camera.getViewMatrix(), viewMatrix(player));
    EXPECT_EQ(integer("draw_normals"), 1);
    EXPECT_EQ(integer("draw_texcoords"), 0);
    EXPECT_EQ(integer("draw_norMap"), 1);
}

TEST_F(CameraUniforms, OrthographicFormFollowsTheWindow) {
    const Camera camera = makeCamera(2.0f);
    const glm::mat4 startUpProjection = camera.getProjectionMatrix();
    const RendererSettings renderer;

    // 800 x 600 is not the camera's aspect of 2, so the result can only come from the size passed
    // in.
    setCameraUniforms(*shader, camera, true, 800, 600, renderer);
    EXPECT_EQ(mat4("projection"), glm::ortho(0.0f, 800.0f, 0.0f, 600.0f));
    EXPECT_EQ(mat4("viewProjMatrix"), glm::mat4(7.0f));

    setCameraUniforms(*shader, camera, true, 1280, 300, renderer);
    EXPECT_EQ(mat4("projection"), glm::ortho(0.0f, 1280.0f, 0.0f, 300.0f));
    // Minimised: the last real size stays.
    setCameraUniforms(*shader, camera, true, 1280, 0, renderer);
    EXPECT_EQ(mat4("projection"), glm::ortho(0.0f, 1280.0f, 0.0f, 300.0f));
    EXPECT_EQ(camera.getProjectionMatrix(), startUpProjection);
}

} // namespace
