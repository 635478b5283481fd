/*
 * Opens a hidden window, makes its context current and then loads the OpenGL functions, each step
 * needing the one before. If no window comes about, the handle stays null, which ok() reports and
 * the destructor checks.
 */
#include "support/gl_context.h"

#include <cstdio>

GlContext::GlContext(int width, int height) {
    if (!glfwInit()) {
        std::fprintf(stderr, "GlContext: glfwInit failed (is DISPLAY set?)\n");
        return;
    }
    // Hints affect only windows created after them.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    handle = glfwCreateWindow(width, height, "test", nullptr, nullptr);
    if (!handle) {
        std::fprintf(stderr, "GlContext: no 4.3 core context\n");
        // The destructor terminates GLFW only when there is a window, so this path does it itself.
        glfwTerminate();
        return;
    }
    glfwMakeContextCurrent(handle);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        std::fprintf(stderr, "GlContext: glewInit failed\n");
    }
    glGetError(); // GLEW's probing can leave an error behind
}

GlContext::~GlContext() {
    if (handle) {
        glfwDestroyWindow(handle);
        glfwTerminate();
    }
}
