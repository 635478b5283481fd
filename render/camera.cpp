/*
 * Keeps the view and projection matrices of the player's eye and hands them to shader programs.
 * follow rebuilds the view from the player, while setAspect rebuilds the projection, so a new
 * field of view waits for setAspect. The last valid window size is shared by every camera and by
 * windowProjection, which keeps both usable while the window reports a size of 0.
 */
#include "render/camera.h"

#include "framework/shader.h"
#include "world/player.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace {

// Single precision on purpose: every angle goes through this one factor.
constexpr float degreesToRadians = 0.017453292f;

glm::ivec2 lastValidWindowSize{defaultWindowWidth, defaultWindowHeight};

bool isValidAspect(float aspect) {
    // The finite test turns away the infinity or NaN that dividing by a height of 0 gives.
    return std::isfinite(aspect) && aspect > 0.0f;
}

} // namespace

glm::ivec2 validWindowSize(int width, int height) {
    if (width > 0 && height > 0) {
        lastValidWindowSize = {width, height};
    }
    return lastValidWindowSize;
}

glm::mat4 windowProjection(int width, int height) {
    const glm::ivec2 size = validWindowSize(width, height);
    return glm::ortho(0.0f, static_cast<float>(size.x), 0.0f, static_cast<float>(size.y));
}

Camera::Camera(float fov, float aspect, float nearPlane, float farPlane)
    : fovDegrees(fov), nearPlane(nearPlane), farPlane(farPlane) {
    // Needs the field of view and both planes, which the initialiser list has already set.
    setAspect(aspect);
    viewMatrix = glm::lookAt(position, position + front, up);
}

void Camera::setAspect(float aspect) {
    if (!isValidAspect(aspect)) {
        // Passing 0, 0 reads the remembered size without changing it; the default 2600 x 1600
        // gives 1.625.
        const glm::ivec2 size = validWindowSize(0, 0);
        aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    }
    projectionMatrix = glm::perspective(fovDegrees * degreesToRadians, aspect, nearPlane, farPlane);
}

void Camera::follow(const PlayerState& player) {
    position = player.eye;
    front = player.front;
    up = player.up;
    shakeOffset = player.shake.offset;
    // The leading :: is needed because the member of the same name hides the free function.
    viewMatrix = ::viewMatrix(player);
}

glm::mat4 Camera::getInverseView() const {
    return glm::inverse(viewMatrix);
}

void setCameraUniforms(Shader& shader, const Camera& camera, bool orthographic, int width, int height,
                       const RendererSettings& renderer) {
    shader.use();
    if (orthographic) {
        shader.setUniform("projection", windowProjection(width, height));
    } else {
        shader.setUniform("viewProjMatrix", camera.getViewProjection());
    }
    // The position already holds the shake, so during a tremor this lies one more offset away.
    shader.setUniform("camera_world", camera.getPosition() + camera.getShakeOffset());
    shader.setUniform("cameraUp", camera.getUp());
    // The first column of camera-to-world is the camera's x axis in world space.
    shader.setUniform("cameraRight", glm::vec3(camera.getInverseView()[0]));
    shader.setUniform("draw_normals", static_cast<int>(renderer.drawNormals));
    shader.setUniform("draw_texcoords", static_cast<int>(renderer.drawTexcoords));
    shader.setUniform("draw_norMap", static_cast<int>(renderer.normalMapping));
}
