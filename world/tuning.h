#pragma once

#include <glm/glm.hpp>

// The numbers that make the escape feel the way it does. The game, its tests and the asset tool
// (which lays the cave out around the player's size and reach) all read them from here.
namespace tuning {

// The player's capsule: radius and half the height of its straight part, in metres. The eye sits
// on top of that straight part.
constexpr float playerRadius = 0.3f;
constexpr float playerHalfHeight = 1.4f;
constexpr float eyeHeight = playerHalfHeight;
// Where the body stands when an escape begins.
constexpr glm::vec3 playerSpawn{0.0f, 2.0f, 0.0f};
// A quarter turn about +z stands the capsule's own axis (its x axis) upright.
constexpr float playerUpright = 1.5707964f;

// Walking speed in m/s and the upward velocity change of a jump.
constexpr float moveSpeed = 3.0f;
constexpr float jumpVelocity = 8.0f;
// The walking bob: phase speed and its amplitudes (the arm sways with it).
constexpr float bobSpeed = 10.0f;
constexpr float bobAmplitudeVertical = 0.05f;
constexpr float bobAmplitudeLateral = 0.03f;
constexpr float bobAmplitudeDepth = 0.02f;
// Degrees of turn per pixel of mouse motion unless the camera settings say otherwise.
constexpr float defaultSensitivity = 0.1f;
constexpr float maxPitch = 89.0f;

// How far from the eye the door and the keys can be used.
constexpr float interactionRadius = 5.0f;

// One escape and its tremors.
constexpr float sessionTimeLimit = 180.0f;
constexpr float tremorInterval = 20.0f;
constexpr float tremorDuration = 2.0f;
constexpr float tremorAmplitude = 0.4f;
constexpr float tremorFrequency = 40.0f;

// The physics always advances in steps of this size.
constexpr float physicsStep = 1.0f / 60.0f;
// A stall (a screen, a dragged window) never counts as more than this much play, so a hitch cannot
// throw the player through a wall or past a tremor.
constexpr float maxFrameTime = 0.25f;

} // namespace tuning
