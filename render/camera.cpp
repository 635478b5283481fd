#include "render/camera.h"

#include "app/app_state.h"
#include "framework/angles.h"
#include "framework/shader.h"
#include "world/player_body.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>

namespace {

// Single precision on purpose: every angle goes through this one factor.
constexpr float degreesToRadians = 0.017453292f;
constexpr float fullTurn = 6.2831855f;
constexpr float maxPitch = 89.0f;
constexpr float bobEaseRate = 5.0f;
constexpr float bobRestThreshold = 0.01f;

// Until a window reports a size, the default window of the window settings.
glm::ivec2 lastValidWindowSize{WindowSettings{}.width, WindowSettings{}.height};

bool isValidAspect(float aspect) {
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

Camera::Camera(float fov, float aspect, float nearPlane, float farPlane) {
    if (!isValidAspect(aspect)) {
        const glm::ivec2 size = validWindowSize(0, 0);
        aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    }
    projectionMatrix = glm::perspective(fov * degreesToRadians, aspect, nearPlane, farPlane);
    viewMatrix = glm::lookAt(position, position + front, up);
}

void Camera::update(float dt, std::int32_t mouseX, std::int32_t mouseY, const glm::vec3& eye) {
    std::int32_t previousX = lastMouseX;
    if (lastMouseX == -1 && lastMouseY == -1) {
        // No cursor seen yet: the first call turns nothing.
        previousX = mouseX;
        lastMouseY = mouseY;
    }

    // Widened: the captured cursor's virtual coordinates are unbounded.
    const float turnRight = static_cast<float>(std::int64_t{mouseX} - previousX) * sensitivity;
    const float turnDown = static_cast<float>(std::int64_t{mouseY} - lastMouseY) * sensitivity;
    yaw = wrapDegrees(yaw + turnRight);
    pitch += invertY ? turnDown : -turnDown;
    if (pitch > maxPitch) {
        pitch = maxPitch;
    }
    if (pitch < -maxPitch) {
        pitch = -maxPitch;
    }
    lastMouseX = mouseX;
    lastMouseY = mouseY;

    const float yawRadians = yaw * degreesToRadians;
    const float pitchRadians = pitch * degreesToRadians;
    front = glm::normalize(glm::vec3(std::cos(yawRadians) * std::cos(pitchRadians), std::sin(pitchRadians),
                                     std::sin(yawRadians) * std::cos(pitchRadians)));

    if (shakeRemaining > 0.0f) {
        shakeRemaining -= dt;
        const float k = std::pow(shakeRemaining / shakeDuration, 1.5f) * shakeAmplitude;
        const float s = (shakeDuration - shakeRemaining) * shakeFrequency;
        shakeOffset =
            glm::vec3(std::sin(7.0f * s) * k, std::cos(8.5f * s) * k, std::sin(9.2f * s + 1.0f) * k);
        if (shakeRemaining <= 0.0f) {
            // The tremor ends exactly where the body is, not one small jolt away.
            shakeRemaining = 0.0f;
            shakeOffset = glm::vec3(0.0f);
        }
    } else {
        shakeOffset = glm::vec3(0.0f);
    }

    position = eye + shakeOffset;
    right = glm::normalize(glm::cross(front, glm::vec3(0.0f, 1.0f, 0.0f)));
    up = glm::normalize(glm::cross(right, front));
    viewMatrix = glm::lookAt(position, position + front, up);
}

void Camera::updatePlayer(float dt, InputState& input, PlayerBody& body, bool onGround) {
    // Steers with the previous update's vectors: front × up is the horizontal right.
    const glm::vec3 sideways = glm::normalize(glm::cross(front, up));
    moving = false;

    const glm::vec3 current = body.getLinearVelocity();
    // Falling and jumping carry over; walking stops unless a key drives it.
    glm::vec3 velocity(0.0f, current.y, 0.0f);

    if (input.moveForward || input.moveBackward || input.moveLeft || input.moveRight) {
        glm::vec3 direction(0.0f);
        // Not normalised on its own: looking up or down, forward weighs less than sideways.
        const glm::vec3 forward(front.x, 0.0f, front.z);
        if (input.moveForward) {
            direction += forward;
        }
        if (input.moveBackward) {
            direction -= forward;
        }
        if (input.moveLeft) {
            direction -= sideways;
        }
        if (input.moveRight) {
            direction += sideways;
        }
        if (glm::dot(direction, direction) > 0.0f) {
            direction = glm::normalize(direction);
            velocity.x = direction.x * moveSpeed;
            velocity.z = direction.z * moveSpeed;
        }
        // Opposite keys cancel the walk but still count as walking.
        moving = true;
    }

    // One jump per press of Space, and only from the ground: releasing Space re-arms the latch.
    if (input.jumpHeld && !input.jumpUsed && onGround) {
        body.addVelocityChange(glm::vec3(0.0f, jumpVelocity, 0.0f));
        input.jumpUsed = true;
    }

    if (moving) {
        bobPhase += dt * bobSpeed;
        if (bobPhase > fullTurn) {
            bobPhase -= fullTurn;
        }
    } else {
        bobPhase *= 1.0f - bobEaseRate * dt;
        if (std::fabs(bobPhase) < bobRestThreshold) {
            bobPhase = 0.0f;
        }
    }

    body.setLinearVelocity(velocity);
}

void Camera::setYaw(float degrees) {
    if (std::isfinite(degrees)) {
        yaw = degrees;
    }
}

void Camera::setPitch(float degrees) {
    if (std::isfinite(degrees)) {
        pitch = degrees;
    }
}

void Camera::setSensitivity(float degreesPerPixel) {
    if (std::isfinite(degreesPerPixel)) {
        sensitivity = degreesPerPixel;
    }
}

void Camera::applyLookSettings(const CameraSettings& settings) {
    setYaw(settings.yaw);
    setPitch(settings.pitch);
    setSensitivity(settings.sensitivity);
    setInvertY(settings.invertY);
}

void Camera::startShake(float duration, float amplitude, float frequency) {
    shakeDuration = duration;
    shakeRemaining = duration;
    shakeAmplitude = amplitude;
    shakeFrequency = frequency;
    shakeOffset = glm::vec3(0.0f);
}

void Camera::stopShake() {
    shakeRemaining = 0.0f;
    shakeOffset = glm::vec3(0.0f);
}

glm::mat4 Camera::getInverseView() const {
    return glm::inverse(viewMatrix);
}

void setCameraUniforms(Shader& shader, const Camera& camera, bool orthographic, int width, int height,
                       const RendererSettings& renderer) {
    static const std::string projectionName = "projection";
    static const std::string viewProjectionName = "viewProjMatrix";
    static const std::string cameraWorldName = "camera_world";
    static const std::string cameraUpName = "cameraUp";
    static const std::string cameraRightName = "cameraRight";
    static const std::string drawNormalsName = "draw_normals";
    static const std::string drawTexcoordsName = "draw_texcoords";
    static const std::string drawNormalMapName = "draw_norMap";

    shader.use();
    if (orthographic) {
        shader.setUniform(projectionName, windowProjection(width, height));
    } else {
        shader.setUniform(viewProjectionName, camera.getViewProjection());
    }
    // The position already holds the shake, so during a tremor this lies one more offset away.
    shader.setUniform(cameraWorldName, camera.getPosition() + camera.getShakeOffset());
    shader.setUniform(cameraUpName, camera.getUp());
    shader.setUniform(cameraRightName, glm::vec3(camera.getInverseView()[0]));
    shader.setUniform(drawNormalsName, static_cast<int>(renderer.drawNormals));
    shader.setUniform(drawTexcoordsName, static_cast<int>(renderer.drawTexcoords));
    shader.setUniform(drawNormalMapName, static_cast<int>(renderer.normalMapping));
}

void setCameraUniforms(Shader& shader, const Camera& camera, bool orthographic) {
    setCameraUniforms(shader, camera, orthographic, windowWidth, windowHeight, rendererSettings);
}
