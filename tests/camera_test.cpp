#include "render/camera.h"

#include "app/app_state.h"
#include "framework/angles.h"
#include "framework/shader.h"

#include "support/gl_context.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const glm::vec3 eye{2.0f, 3.0f, 4.0f};

Camera makeCamera(float aspect = 2.0f) {
    return Camera(60.0f, aspect, 0.1f, 100.0f);
}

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

struct CursorPath {
    std::string name;
    std::vector<glm::ivec2> cursor; // one update per entry
    float yaw;
    float pitch;
};

TEST(CameraUpdate, CursorMovementTurnsTheEye) {
    const std::vector<CursorPath> paths = {
        {"first call turns nothing", {{937, -512}}, 0.0f, 0.0f},
        {"ten pixels right is one degree", {{500, 300}, {510, 300}}, 1.0f, 0.0f},
        {"moving up looks up", {{500, 300}, {500, 250}}, 0.0f, 5.0f},
        {"far down stops at -89", {{500, 300}, {500, 1300}}, 0.0f, -89.0f},
        {"far up stops at 89", {{500, 300}, {500, -700}}, 0.0f, 89.0f},
        {"(-1, -1) forgets the last cursor", {{100, 100}, {-1, -1}, {400, 700}}, -10.1f, 10.1f},
        {"yaw stays within one turn", {{0, 0}, {2000, 0}, {4000, 0}}, 40.0f, 0.0f},
        {"and so does a turn to the left", {{0, 0}, {-2000, 0}}, 160.0f, 0.0f},
        {"clamped pitch turns back at once", {{0, 0}, {0, 2000}, {0, 1900}}, 0.0f, -79.0f},
    };
    for (const CursorPath& path : paths) {
        SCOPED_TRACE(path.name);
        Camera camera = makeCamera();
        for (const glm::ivec2& cursor : path.cursor) {
            camera.update(0.016f, cursor.x, cursor.y, eye);
        }
        EXPECT_NEAR(camera.getYaw(), path.yaw, 1e-4f);
        EXPECT_NEAR(camera.getPitch(), path.pitch, 1e-4f);
    }
}

TEST(Angles, WrapDegreesKeepsTheDirectionWithinOneTurn) {
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f},
        {179.5f, 179.5f},
        {180.0f, -180.0f},
        {-180.0f, -180.0f},
        {-180.5f, 179.5f},
        {400.0f, 40.0f},
        {-400.0f, -40.0f},
        {720.0f, 0.0f},
        {1e7f + 90.0f, 10.0f},
        {-1e-30f, -1e-30f},
        {std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& [degrees, expected] : cases) {
        SCOPED_TRACE(degrees);
        const float wrapped = wrapDegrees(degrees);
        EXPECT_GE(wrapped, -180.0f);
        EXPECT_LT(wrapped, 180.0f);
        EXPECT_NEAR(wrapped, expected, 1e-3f);
    }
}

// A huge sweep of the mouse must not cost the small turns after it: without the wrap the yaw
// grows past 2^24 degrees, where a tenth of a degree no longer changes it.
TEST(CameraUpdate, SmallTurnsStillCountAfterAHugeMouseMotion) {
    Camera camera = makeCamera();
    camera.setSensitivity(90.0f);
    camera.update(0.016f, 0, 0, eye);
    camera.update(0.016f, 2000000000, 0, eye); // 1.8e11 degrees
    const float afterSweep = camera.getYaw();
    EXPECT_GE(afterSweep, -180.0f);
    EXPECT_LT(afterSweep, 180.0f);
    camera.setSensitivity(0.1f);
    camera.update(0.016f, 2000000001, 0, eye);
    EXPECT_NEAR(camera.getYaw(), wrapDegrees(afterSweep + 0.1f), 1e-4f);
    EXPECT_TRUE(std::isfinite(camera.getFront().x));
}

TEST(CameraUpdate, LevelViewAlongXAxis) {
    Camera camera = makeCamera();
    camera.update(0.016f, 10, 10, eye);
    EXPECT_EQ(camera.getFront(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(camera.getRight(), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(camera.getUp(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(camera.getPosition(), eye);

    const glm::mat4 expected =
        glm::lookAt(eye, eye + glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(camera.getViewMatrix(), expected);
    // Camera-to-world puts the camera's origin back at the eye.
    expectVec3Near(glm::vec3(camera.getInverseView()[3]), eye, 1e-5f);
}

TEST(CameraUpdate, YawAndPitchGiveTheViewingDirection) {
    Camera camera = makeCamera();
    camera.setYaw(90.0f);
    camera.setPitch(30.0f);
    camera.update(0.016f, 0, 0, eye);
    expectVec3Near(camera.getFront(), glm::vec3(0.0f, 0.5f, std::sqrt(3.0f) / 2.0f));
    expectVec3Near(camera.getRight(), glm::vec3(-1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(glm::dot(camera.getUp(), camera.getFront()), 0.0f, 1e-6f);

    // setPitch stores any value; the next update clamps it.
    camera.setPitch(120.0f);
    EXPECT_EQ(camera.getPitch(), 120.0f);
    camera.update(0.016f, 0, 0, eye);
    EXPECT_EQ(camera.getPitch(), 89.0f);
}

TEST(CameraUpdate, SensitivityAndInvertedLook) {
    Camera camera = makeCamera();
    camera.setSensitivity(0.25f);
    camera.setInvertY(true);
    camera.update(0.016f, 0, 0, eye);
    camera.update(0.016f, 8, 20, eye);
    EXPECT_FLOAT_EQ(camera.getYaw(), 2.0f);
    // Down looks up when inverted.
    EXPECT_FLOAT_EQ(camera.getPitch(), 5.0f);
}

TEST(CameraUpdate, LookSettingsAndBrokenAngles) {
    Camera camera = makeCamera();
    CameraSettings settings;
    settings.yaw = 45.0f;
    settings.pitch = -20.0f;
    settings.sensitivity = 0.5f;
    settings.invertY = true;
    camera.applyLookSettings(settings);
    EXPECT_EQ(camera.getYaw(), 45.0f);
    EXPECT_EQ(camera.getPitch(), -20.0f);
    camera.update(0.016f, 0, 0, eye);
    camera.update(0.016f, 2, -2, eye);
    EXPECT_EQ(camera.getYaw(), 46.0f);
    EXPECT_EQ(camera.getPitch(), -21.0f);

    // A settings file saying "nan" or "inf" must not leave the view broken for good.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    camera.setYaw(nan);
    camera.setPitch(inf);
    camera.setSensitivity(nan);
    camera.update(0.016f, 12, -2, eye);
    EXPECT_EQ(camera.getYaw(), 51.0f);
    EXPECT_EQ(camera.getPitch(), -21.0f);
    EXPECT_TRUE(std::isfinite(camera.getFront().x));
}

TEST(CameraUpdate, ForgottenCursorTurnsNothing) {
    Camera camera = makeCamera();
    camera.update(0.016f, 0, 0, eye);
    camera.forgetCursor();
    camera.update(0.016f, 5000, -3000, eye);
    EXPECT_EQ(camera.getYaw(), 0.0f);
    EXPECT_EQ(camera.getPitch(), 0.0f);
}

TEST(CameraShake, EnvelopeFadesToExactlyZero) {
    const float duration = 2.0f;
    const float amplitude = 0.4f;
    const float frequency = 40.0f;
    Camera camera = makeCamera();
    camera.update(0.0f, 0, 0, eye);
    camera.startShake(duration, amplitude, frequency);
    EXPECT_FALSE(camera.isShakeOver());

    // At its start the offset has the full amplitude.
    camera.update(0.0f, 0, 0, eye);
    expectVec3Near(camera.getShakeOffset(), glm::vec3(0.0f, amplitude, std::sin(1.0f) * amplitude));
    expectVec3Near(camera.getPosition(), eye + camera.getShakeOffset());

    // Halfway it is scaled by 0.5^1.5.
    camera.update(1.0f, 0, 0, eye);
    const float k = std::pow(0.5f, 1.5f) * amplitude;
    const float s = 1.0f * frequency;
    expectVec3Near(camera.getShakeOffset(),
                   glm::vec3(std::sin(7.0f * s) * k, std::cos(8.5f * s) * k, std::sin(9.2f * s + 1.0f) * k),
                   1e-5f);
    EXPECT_GT(glm::length(camera.getShakeOffset()), 0.0f);
    EXPECT_FALSE(camera.isShakeOver());

    // The update that uses up the rest (overshooting here) leaves no offset at all.
    camera.update(1.5f, 0, 0, eye);
    EXPECT_EQ(camera.getShakeOffset(), glm::vec3(0.0f));
    EXPECT_EQ(camera.getPosition(), eye);
    EXPECT_TRUE(camera.isShakeOver());
    EXPECT_EQ(camera.getShakeRemaining(), 0.0f);
}

TEST(CameraShake, EndingExactlyOnTheLastUpdate) {
    Camera camera = makeCamera();
    camera.startShake(0.5f, 0.4f, 40.0f);
    camera.update(0.25f, 0, 0, eye);
    EXPECT_NE(camera.getShakeOffset(), glm::vec3(0.0f));
    camera.update(0.25f, 0, 0, eye);
    EXPECT_EQ(camera.getShakeOffset(), glm::vec3(0.0f));
    EXPECT_TRUE(camera.isShakeOver());
}

TEST(CameraShake, RestartAndStop) {
    Camera camera = makeCamera();
    camera.startShake(2.0f, 0.4f, 40.0f);
    camera.update(1.5f, 0, 0, eye);
    camera.startShake(2.0f, 0.4f, 40.0f);
    EXPECT_EQ(camera.getShakeOffset(), glm::vec3(0.0f));
    EXPECT_EQ(camera.getShakeRemaining(), 2.0f);

    camera.update(0.5f, 0, 0, eye);
    camera.stopShake();
    EXPECT_TRUE(camera.isShakeOver());
    camera.update(0.5f, 0, 0, eye);
    EXPECT_EQ(camera.getPosition(), eye);
}

TEST(CameraProjection, PerspectiveKeepsStartUpAspectWhileTheWindowProjectionFollows) {
    const Camera camera = makeCamera(2.0f);
    const float t = std::tan(60.0f * 0.017453292f * 0.5f);
    glm::mat4 expected(0.0f);
    expected[0][0] = 1.0f / (t * 2.0f);
    expected[1][1] = 1.0f / t;
    expected[2][2] = -(100.0f + 0.1f) / (100.0f - 0.1f);
    expected[2][3] = -1.0f;
    expected[3][2] = -(2.0f * 100.0f * 0.1f) / (100.0f - 0.1f);
    expectMat4Near(camera.getProjectionMatrix(), expected);

    EXPECT_EQ(windowProjection(800, 600), glm::ortho(0.0f, 800.0f, 0.0f, 600.0f));
    const glm::mat4 resized = windowProjection(1000, 500);
    EXPECT_FLOAT_EQ(resized[0][0], 2.0f / 1000.0f);
    EXPECT_FLOAT_EQ(resized[1][1], 2.0f / 500.0f);
    EXPECT_EQ(resized[3][0], -1.0f);
    EXPECT_EQ(resized[3][1], -1.0f);
    EXPECT_EQ(resized[2][2], -1.0f);
    expectMat4Near(camera.getProjectionMatrix(), expected);
}

TEST(CameraProjection, MinimisedWindowKeepsTheLastValidSize) {
    const glm::mat4 before = windowProjection(1000, 500);
    for (const glm::ivec2 size :
         {glm::ivec2(1000, 0), glm::ivec2(0, 0), glm::ivec2(0, 500), glm::ivec2(-3, 7)}) {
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
        EXPECT_FLOAT_EQ(projection[1][1] / projection[0][0], 2.0f);
    }
}

// The camera handed to a real program, read back from the driver.
class CameraUniforms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = new GlContext(); }
    static void TearDownTestSuite() {
        delete context;
        context = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(context->ok());
        shader =
            std::make_shared<Shader>("tests/data/camera_uniforms.vert", "tests/data/camera_uniforms.frag");
        shader->use();
        // Marks for the uniforms a call must leave alone.
        const glm::mat4 mark(7.0f);
        glUniformMatrix4fv(location("projection"), 1, GL_FALSE, &mark[0][0]);
        glUniformMatrix4fv(location("viewProjMatrix"), 1, GL_FALSE, &mark[0][0]);
    }

    GLint location(const char* name) const { return glGetUniformLocation(shader->id(), name); }

    glm::mat4 mat4(const char* name) const {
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
        GLint value = -1;
        glGetUniformiv(shader->id(), location(name), &value);
        return value;
    }

    static GlContext* context;
    std::shared_ptr<Shader> shader;
};

GlContext* CameraUniforms::context = nullptr;

TEST_F(CameraUniforms, PerspectiveFormCarriesTheShakenEye) {
    Camera camera = makeCamera(2.0f);
    camera.setYaw(30.0f);
    camera.startShake(2.0f, 0.4f, 40.0f);
    camera.update(0.3f, 0, 0, eye);
    ASSERT_NE(camera.getShakeOffset(), glm::vec3(0.0f));
    RendererSettings renderer;
    renderer.drawNormals = true;
    renderer.drawTexcoords = false;
    renderer.normalMapping = true;

    setCameraUniforms(*shader, camera, false, 800, 600, renderer);

    EXPECT_EQ(mat4("viewProjMatrix"), camera.getViewProjection());
    EXPECT_EQ(mat4("projection"), glm::mat4(7.0f));
    // The position holds the offset already: the program sees it twice.
    EXPECT_EQ(vec3("camera_world"), camera.getPosition() + camera.getShakeOffset());
    expectVec3Near(vec3("camera_world"), eye + 2.0f * camera.getShakeOffset());
    EXPECT_EQ(vec3("cameraUp"), camera.getUp());
    expectVec3Near(vec3("cameraRight"), camera.getRight(), 1e-5f);
    EXPECT_EQ(integer("draw_normals"), 1);
    EXPECT_EQ(integer("draw_texcoords"), 0);
    EXPECT_EQ(integer("draw_norMap"), 1);
}

TEST_F(CameraUniforms, OrthographicFormFollowsTheWindow) {
    const Camera camera = makeCamera(2.0f);
    const glm::mat4 startUpProjection = camera.getProjectionMatrix();
    const RendererSettings renderer;

    setCameraUniforms(*shader, camera, true, 800, 600, renderer);
    EXPECT_EQ(mat4("projection"), glm::ortho(0.0f, 800.0f, 0.0f, 600.0f));
    EXPECT_EQ(mat4("viewProjMatrix"), glm::mat4(7.0f));

    setCameraUniforms(*shader, camera, true, 1280, 300, renderer);
    EXPECT_EQ(mat4("projection"), glm::ortho(0.0f, 1280.0f, 0.0f, 300.0f));
    // Minimised: the last real size stays.
    setCameraUniforms(*shader, camera, true, 1280, 0, renderer);
    EXPECT_EQ(mat4("projection"), glm::ortho(0.0f, 1280.0f, 0.0f, 300.0f));
    EXPECT_EQ(camera.getProjectionMatrix(), startUpProjection);

    // The short form reads the running game's window size and switches.
    windowWidth = 640;
    windowHeight = 480;
    rendererSettings.drawTexcoords = true;
    setCameraUniforms(*shader, camera, true);
    EXPECT_EQ(mat4("projection"), glm::ortho(0.0f, 640.0f, 0.0f, 480.0f));
    EXPECT_EQ(integer("draw_texcoords"), 1);
}

} // namespace
