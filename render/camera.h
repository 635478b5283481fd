#pragma once

#include "render/renderer_settings.h"

#include <glm/glm.hpp>

class Shader;
struct PlayerState;

// The window the game opens unless its settings say otherwise.
constexpr int defaultWindowWidth = 2600;
constexpr int defaultWindowHeight = 1600;

// The player's first-person view: the projection, and the view built from the player's eye.
class Camera {
public:
    // fov in degrees; aspect = window width / height at start-up. An aspect that is not a positive
    // finite number (a window of height 0) falls back to the last valid window size seen (see
    // validWindowSize).
    Camera(float fov, float aspect, float nearPlane, float farPlane);

    // The window's shape changed: the same view, for the new aspect (same fallback as above).
    void setAspect(float aspect);
    // A new field of view in degrees; takes effect with the next setAspect.
    void setFov(float fov) { fovDegrees = fov; }

    // Takes the eye, its axes and the shake from the player as the last turn left them.
    void follow(const PlayerState& player);

    glm::vec3 getFront() const { return front; }
    glm::vec3 getUp() const { return up; }
    // Eye position in the world, shake included.
    glm::vec3 getPosition() const { return position; }
    glm::vec3 getShakeOffset() const { return shakeOffset; }
    const glm::mat4& getViewMatrix() const { return viewMatrix; }
    const glm::mat4& getProjectionMatrix() const { return projectionMatrix; }
    glm::mat4 getViewProjection() const { return projectionMatrix * viewMatrix; }
    // Camera-to-world.
    glm::mat4 getInverseView() const;

private:
    glm::mat4 viewMatrix{1.0f};
    glm::mat4 projectionMatrix{1.0f};
    glm::vec3 position{0.0f, 0.0f, 5.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 front{0.0f, 0.0f, -1.0f};
    glm::vec3 shakeOffset{0.0f};
    float fovDegrees = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
};

// A minimised window reports a size of 0. Returns (width, height) when both are positive and
// remembers it; otherwise the last valid size given here (at first the default window size).
glm::ivec2 validWindowSize(int width, int height);

// Window pixels to clip space, origin at the bottom-left corner, for the size validWindowSize gives.
glm::mat4 windowProjection(int width, int height);

// Hands the camera to a program: "projection" (orthographic, window pixels) or "viewProjMatrix",
// "camera_world", "cameraUp", "cameraRight" and the three debug switches of the renderer settings.
void setCameraUniforms(Shader& shader, const Camera& camera, bool orthographic, int width, int height,
                       const RendererSettings& renderer);
