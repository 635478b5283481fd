#include "app/game.h"

#include "app/app_state.h"
#include "app/input.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

// A bare game: it takes the keys and clears the window every frame, so the spine can run and
// close cleanly until the real assembly takes its place.

AssemblyResult assembleGame(GLFWwindow* window, const CommandLineOptions& /*options*/,
                            const WindowSettings& /*windowSettings*/,
                            const CameraSettings& /*cameraSettings*/, RendererSettings& renderer) {
    glfwSetKeyCallback(window, keyCallback);
    glfwSetFramebufferSizeCallback(window, framebufferSizeCallback);

    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (renderer.depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (renderer.backfaceCulling) {
        glEnable(GL_CULL_FACE);
    }
    if (renderer.wireframe) {
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    return AssemblyResult::Success;
}

void runStateFrame(GLFWwindow* window) {
    if (sessionState.gameState == GameState::Quit) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    inputState.startClicked = false;
    inputState.quitClicked = false;
    inputState.backClicked = false;
    inputState.interactHeldBefore = inputState.interactHeld;
}

void releaseGame() {}
