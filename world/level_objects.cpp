#include "world/level_objects.h"

#include "render/camera.h"
#include "world/model.h"
#include "world/particles.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

glm::mat4 armLocalMatrix(const ArmSway& sway) {
    glm::vec3 offset = armBaseOffset;
    if (sway.moving) {
        offset += glm::vec3(std::sin(sway.bobPhase / 2.0f) * sway.lateral,
                            std::sin(sway.bobPhase) * sway.vertical, std::cos(sway.bobPhase) * sway.depth);
    }
    // Pitched first, then yawed, then moved out.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), offset);
    local = glm::rotate(local, armYaw, glm::vec3(0.0f, 1.0f, 0.0f));
    local = glm::rotate(local, armPitch, glm::vec3(1.0f, 0.0f, 0.0f));
    return local;
}

ArmPlacement placeArm(const glm::mat4& inverseView, const ArmSway& sway) {
    ArmPlacement placement;
    placement.armMatrix = inverseView * armLocalMatrix(sway);
    placement.lampPosition = glm::vec3(placement.armMatrix * glm::vec4(armLampPoint, 1.0f));
    return placement;
}

ArmPlacement placeArm(const Camera& camera) {
    const ArmSway sway{camera.isMoving(), camera.getBobPhase(), camera.getBobAmplitudeLateral(),
                       camera.getBobAmplitudeVertical(), camera.getBobAmplitudeDepth()};
    return placeArm(camera.getInverseView(), sway);
}

bool isWithinReach(const glm::vec3& eye, const glm::vec3& target, float radius) {
    return glm::length(target - eye) <= radius;
}

glm::vec3 interactionPoint(const Camera& camera) {
    return camera.getPosition() + camera.getShakeOffset();
}

const std::array<PointLightUniformNames, maxUploadedLights>& pointLightUniformNames() {
    static const std::array<PointLightUniformNames, maxUploadedLights> names = [] {
        std::array<PointLightUniformNames, maxUploadedLights> built;
        for (std::size_t i = 0; i < built.size(); ++i) {
            const std::string prefix = "pointLights[" + std::to_string(i) + "]";
            built[i] = {prefix + ".color", prefix + ".position", prefix + ".attenuation"};
        }
        return built;
    }();
    return names;
}

void updateEmitters(float dt) {
    for (const std::unique_ptr<ParticleEmitter>& emitter : sceneEmitters) {
        emitter->update(dt);
    }
}

bool Model::isNearDoor(const Camera& camera) const {
    return isWithinReach(interactionPoint(camera), doorPosition, interactionRadius);
}

bool Model::isNearKey1(const Camera& camera) const {
    return isWithinReach(interactionPoint(camera), key1Position, interactionRadius);
}

bool Model::isNearKey2(const Camera& camera) const {
    return isWithinReach(interactionPoint(camera), key2Position, interactionRadius);
}

void Model::draw(const Camera& camera) {
    static const std::string numPointLightsName = "numPointLights";
    static const std::string armLightName = "ArmLight";

    const ArmPlacement arm = placeArm(camera);

    // Every model is lit by the lights of all models; the arm light moves with the lamp in this frame.
    if (material) {
        Shader& shader = material->getShader();
        shader.use();
        shader.setUniform(numPointLightsName, static_cast<int>(sceneLights.size()));
        const auto& names = pointLightUniformNames();
        for (std::size_t i = 0; i < sceneLights.size(); ++i) {
            PointLight& light = sceneLights[i];
            if (light.name == armLightName) {
                light.position = arm.lampPosition;
            }
            if (i < names.size()) {
                shader.setUniform(names[i].color, light.color);
                shader.setUniform(names[i].position, light.position);
                shader.setUniform(names[i].attenuation, light.attenuation);
            }
        }
    }

    if (particleShader) {
        particleShader->use();
        for (const std::unique_ptr<ParticleEmitter>& emitter : sceneEmitters) {
            if (emitter->followsArmLight) {
                emitter->setOrigin(arm.lampPosition);
            }
            emitter->draw();
        }
    }

    for (const ModelMesh& mesh : meshes) {
        if (mesh.name.find("Arm") != std::string::npos) {
            // Only names beginning with "Arm" take the arm matrix; the mesh decides.
            mesh.draw(arm.armMatrix);
            continue;
        }
        if ((mesh.name == "Key_1" && key1Taken) || (mesh.name == "Key_2" && key2Taken)) {
            continue;
        }
        mesh.draw(mesh.modelMatrix);
    }
}
