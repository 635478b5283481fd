/*
 * Checks that an OpenGL 3.0 context is usable and, if no shader program is current, builds one and
 * makes it current, owning it until releaseFramework.
 */
#include "framework/framework.h"

#include "framework/shader.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <memory>

namespace {

// Held by the framework alone, from initFramework to releaseFramework.
std::unique_ptr<Shader> fallbackProgram;

} // namespace

bool initFramework() {
    if (glfwGetCurrentContext() == nullptr) {
        std::cout << "No context available. Exiting." << std::endl;
        return false;
    }
    // GLEW fills in this flag during glewInit, so that must have run first; until then it reads
    // false on a capable context too.
    if (!GLEW_VERSION_3_0) {
        std::cout << "GLEW not available. Exiting." << std::endl;
        return false;
    }
    GLint currentProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &currentProgram);
    if (currentProgram == 0) {
        auto fresh = std::make_unique<Shader>();
        if (!fresh->problem().empty()) {
            std::cout << fresh->problem() << std::endl;
            return false;
        }
        fallbackProgram = std::move(fresh); // an older one is destroyed here
        fallbackProgram->use();
    }
    return true;
}

void releaseFramework() {
    fallbackProgram.reset();
}
