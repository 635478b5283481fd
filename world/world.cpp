/*
 * Builds the player's capsule and the flat lists of lights and flames, then keeps the lantern's
 * entries at the player's hand. gatherLights has to run first, since placeArmLight and
 * updateEmitters only walk the lists it fills.
 */
#include "world/world.h"

#include "world/level_objects.h"

#include <glm/gtc/quaternion.hpp>

void createPlayer(World& world) {
    world.playerBody = world.physics.createPlayer(
        world.start, glm::angleAxis(tuning::playerUpright, glm::vec3(0.0f, 0.0f, 1.0f)),
        tuning::playerRadius, tuning::playerHalfHeight);
}

void gatherLights(World& world) {
    // Clearing first lets a repeat call rebuild the lists without duplicates.
    world.sceneLights.clear();
    world.sceneEmitters.clear();
    for (const Model* model : {&world.cave, &world.character, &world.entrance}) {
        for (const PointLight& light : model->lights) {
            // This is a copy, so moving it later leaves the model's own light where it was.
            world.sceneLights.push_back(light);
            if (light.name != "Lamp") {
                world.sceneEmitters.emplace_back(light.position, light.name == "ArmLight");
            }
        }
    }
}

void placeArmLight(World& world) {
    // Read once, so light and flame share one position.
    const glm::vec3 lamp = placeArm(world.player).lampPosition;
    for (PointLight& light : world.sceneLights) {
        if (light.name == "ArmLight") {
            light.position = lamp;
        }
    }
    for (ParticleEmitter& emitter : world.sceneEmitters) {
        if (emitter.followsArmLight) {
            emitter.carryTo(lamp);
        }
    }
}

void updateEmitters(World& world, float dt) {
    for (ParticleEmitter& emitter : world.sceneEmitters) {
        emitter.update(dt);
    }
}
