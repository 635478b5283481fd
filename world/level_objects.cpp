/*
 * Places the carried arm and its lamp in the world. The arm's matrix is built relative to the eye,
 * with a sway added while the player moves, and the inverse view matrix then takes it into world
 * space, so it follows the view.
 */
#include "world/level_objects.h"

#include "world/player.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

glm::mat4 armLocalMatrix(const ArmSway& sway) {
    glm::vec3 offset = armBaseOffset;
    if (sway.moving) {
        // The sideways sway runs at half the phase, one swing for every two bobs. At phase pi it
        // is at its full width, while the vertical part is 0 and the depth part is at -depth.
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

ArmPlacement placeArm(const PlayerState& player) {
    const ArmSway sway{player.moving, player.bobPhase, tuning::bobAmplitudeLateral * player.shakeScale,
                       tuning::bobAmplitudeVertical * player.shakeScale,
                       tuning::bobAmplitudeDepth * player.shakeScale};
    return placeArm(glm::inverse(viewMatrix(player)), sway);
}
