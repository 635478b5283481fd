/*
 * Ends the window system, the framework and the fonts, and leads from a window back to its App,
 * which must already be its user pointer.
 */
#include "app/app.h"

#include "framework/framework.h"

#include <ft2build.h>
#include FT_FREETYPE_H

bool WindowSystem::start() {
    running = glfwInit() == GLFW_TRUE;
    return running;
}

WindowSystem::~WindowSystem() {
    if (running) {
        glfwTerminate();
    }
}

FrameworkScope::~FrameworkScope() {
    releaseFramework();
}

Fonts::~Fonts() {
    // Must come before the library goes, which would free this face itself.
    if (standardFace) {
        FT_Done_Face(standardFace);
    }
    if (library) {
        // Also frees the title face.
        FT_Done_FreeType(library);
    }
}

App& appOf(GLFWwindow* window) {
    return *static_cast<App*>(glfwGetWindowUserPointer(window));
}
