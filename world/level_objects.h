#pragma once

#include <glm/glm.hpp>

struct PlayerState;

// The player's arm hangs in the eye's space (looking along -Z, +Y up): moved out to the lower
// right, turned in towards the middle and tipped down, then swayed a little while walking.
constexpr glm::vec3 armBaseOffset{1.5f, -1.6f, -0.6f};
constexpr float armYaw = 0.34906584f;    // 20 degrees about +Y
constexpr float armPitch = -0.17453292f; // -10 degrees about +X
// The lamp the arm carries, in the arm's own coordinates.
constexpr glm::vec3 armLampPoint{-0.2f, 2.6f, -1.4f};

struct ArmSway {
    bool moving = false;
    float bobPhase = 0.0f;
    float lateral = 0.0f;
    float vertical = 0.0f;
    float depth = 0.0f;
};

struct ArmPlacement {
    glm::mat4 armMatrix{1.0f}; // arm to world
    glm::vec3 lampPosition{0.0f};
};

// Arm to eye space, with the sway of the walking bob (none while standing).
glm::mat4 armLocalMatrix(const ArmSway& sway);
// Arm and lamp in the world for an eye-to-world matrix.
ArmPlacement placeArm(const glm::mat4& inverseView, const ArmSway& sway);
ArmPlacement placeArm(const PlayerState& player);
