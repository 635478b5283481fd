#pragma once

#include "app/input.h"
#include "app/settings.h"

#include <glm/glm.hpp>

#include <cstdint>

class PlayerBody;
class Shader;

// The player's first-person eye, and the controller that walks the player's body.
// Pure maths: no GL, no window, so every rule here is tested directly.
class Camera {
public:
    // fov in degrees; aspect = window width / height at start-up. The projection never changes
    // afterwards. An aspect that is not a positive finite number (a window of height 0) falls back to
    // the last valid window size seen (see validWindowSize).
    Camera(float fov, float aspect, float nearPlane, float farPlane);

    // Turns the eye by the cursor movement since the previous call, runs the shake and places the eye.
    void update(float dt, std::int32_t mouseX, std::int32_t mouseY, const glm::vec3& eye);

    // Walking and jumping: sets the body's velocity from the movement keys (steering with the vectors
    // of the previous update), starts a jump on a fresh Space press while onGround, advances the bob.
    void updatePlayer(float dt, InputState& input, PlayerBody& body, bool onGround);

    // No clamping here: the next update clamps the pitch. A value that is not finite would poison
    // every later view, so it is ignored.
    void setYaw(float degrees);
    void setPitch(float degrees);
    // Degrees of turn per pixel of cursor movement; a value that is not finite is ignored.
    void setSensitivity(float degreesPerPixel);
    // Moving the cursor down looks up instead of down.
    void setInvertY(bool invert) { invertY = invert; }
    // Yaw, pitch, sensitivity and inverted look of the camera settings file.
    void applyLookSettings(const CameraSettings& settings);
    // The next update takes the cursor where it is as its starting point and turns nothing.
    void forgetCursor() { lastMouseX = lastMouseY = -1; }

    // A running shake restarts.
    void startShake(float duration, float amplitude, float frequency);
    void stopShake();
    bool isShakeOver() const { return shakeRemaining <= 0.0f; }

    bool isMoving() const { return moving; }
    void setMoving(bool value) { moving = value; }

    float getYaw() const { return yaw; }
    float getPitch() const { return pitch; }
    glm::vec3 getFront() const { return front; }
    glm::vec3 getUp() const { return up; }
    glm::vec3 getRight() const { return right; }
    // Eye position in the world, shake included.
    glm::vec3 getPosition() const { return position; }
    glm::vec3 getShakeOffset() const { return shakeOffset; }
    float getShakeRemaining() const { return shakeRemaining; }
    float getBobPhase() const { return bobPhase; }
    float getBobAmplitudeVertical() const { return bobAmplitudeVertical; }
    float getBobAmplitudeLateral() const { return bobAmplitudeLateral; }
    float getBobAmplitudeDepth() const { return bobAmplitudeDepth; }
    const glm::mat4& getViewMatrix() const { return viewMatrix; }
    const glm::mat4& getProjectionMatrix() const { return projectionMatrix; }
    glm::mat4 getViewProjection() const { return projectionMatrix * viewMatrix; }
    // Camera-to-world.
    glm::mat4 getInverseView() const;

    static constexpr float moveSpeed = 3.0f;
    static constexpr float jumpVelocity = 8.0f;
    static constexpr float defaultSensitivity = 0.1f;

private:
    glm::mat4 viewMatrix{1.0f};
    glm::mat4 projectionMatrix{1.0f};
    std::int32_t lastMouseX = -1;
    std::int32_t lastMouseY = -1;
    float yaw = 0.0f;
    float pitch = 0.0f;
    glm::vec3 position{0.0f, 0.0f, 5.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 front{0.0f, 0.0f, -1.0f};
    bool moving = false;
    float bobPhase = 0.0f;
    float bobSpeed = 10.0f;
    float bobAmplitudeVertical = 0.05f;
    float bobAmplitudeLateral = 0.03f;
    float bobAmplitudeDepth = 0.02f;
    float shakeDuration = 0.0f;
    float shakeRemaining = 0.0f;
    float shakeAmplitude = 0.0f;
    float shakeFrequency = 0.0f;
    glm::vec3 shakeOffset{0.0f};
    float sensitivity = defaultSensitivity;
    bool invertY = false;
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
// The same with the current window size and renderer settings of the running game.
void setCameraUniforms(Shader& shader, const Camera& camera, bool orthographic);
