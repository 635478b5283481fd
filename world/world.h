#pragma once

#include "world/model.h"
#include "world/particles.h"
#include "world/physics_environment.h"
#include "world/player.h"
#include "world/player_body.h"
#include "world/tuning.h"
#include "world/wayfinding.h"

#include <optional>
#include <string>
#include <vector>

// Everything the game simulates. Nothing here draws: the renderer reads it.
struct World {
    // The physics world owns the player's body and the level's colliders; the handle below only
    // points into it.
    PhysicsEnvironment physics;
    PlayerBody playerBody;
    PlayerState player;
    // The level: the cave with its door and keys, the player's character (its arm), the entrance.
    Model cave;
    Model character;
    Model entrance;
    // Every light of the three models in import order, and a flame for each light but the lamps.
    std::vector<PointLight> sceneLights;
    std::vector<ParticleEmitter> sceneEmitters;
    // What the player has found of the cave this run, and which cues help them find the rest.
    Wayfinding wayfinding;
    CueSettings cues;
    // Where an escape begins: the shipped cave's fixed spot facing the camera file's yaw, or a
    // generated cave's own start facing its first passage.
    glm::vec3 start = tuning::playerSpawn;
    std::optional<float> startYaw;
};

// The player's capsule at the spawn point, standing upright.
void createPlayer(World& world);
// Collects the lights of the three models and lights a flame on every one but the lamps; the light
// named "ArmLight" gets the flame that rides on the lantern.
void gatherLights(World& world);
// The lantern's light and flame follow the lamp in the player's hand; the flame's living particles
// are carried along, so it burns on the wick while the player walks, turns and jumps.
void placeArmLight(World& world);
// Advances every flame.
void updateEmitters(World& world, float dt);
