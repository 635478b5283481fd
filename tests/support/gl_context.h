#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>

// An invisible window with an OpenGL 4.3 core debug context, current on this thread, for tests
// that need the real driver (Mesa llvmpipe under Xvfb). One per test process is plenty.
class GlContext {
public:
    explicit GlContext(int width = 64, int height = 64);
    ~GlContext();

    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    GLFWwindow* window() const { return handle; }
    bool ok() const { return handle != nullptr; }

private:
    GLFWwindow* handle = nullptr;
};

// A test suite whose cases share one context, made before the first case and gone after the last.
class GlSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { context = std::make_unique<GlContext>(); }
    static void TearDownTestSuite() { context.reset(); }
    void SetUp() override { ASSERT_TRUE(context && context->ok()); }

    inline static std::unique_ptr<GlContext> context;
};
