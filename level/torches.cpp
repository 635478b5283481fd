#include "level/torches.h"

#include "level/props.h"
#include "level/route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

const float degrees = 0.017453292f;
const int maxExtraTorches = 16;

} // namespace

float luminance(const glm::vec3& colour) {
    return glm::dot(colour, glm::vec3(0.2126f, 0.7152f, 0.0722f));
}

float lightFalloff(float distance, float reach) {
    const float x = distance / reach;
    if (x >= 1.0f)
        return 0.0f;
    const float window = 1.0f - x * x * x * x;
    return window * window / (1.0f + 16.0f * x * x);
}

float brightestLight(const LevelData& level, const glm::vec3& eye) {
    float brightest = 0.0f;
    for (const SceneFile* file : {&level.cave, &level.entrance})
        for (const SceneLight& light : file->lights)
            brightest = std::max(brightest, luminance(light.color) *
                                                lightFalloff(glm::length(light.position - eye), light.reach));
    return brightest;
}

glm::mat4 placeOnWall(const glm::vec3& point, const glm::vec3& airNormal) {
    glm::vec3 out(airNormal.x, 0.0f, airNormal.z);
    out = glm::length(out) > 1e-3f ? glm::normalize(out) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 side = glm::cross(up, out);
    return glm::mat4(glm::vec4(side, 0.0f), glm::vec4(up, 0.0f), glm::vec4(out, 0.0f),
                     glm::vec4(point, 1.0f));
}

glm::vec3 transformPoint(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

void hangTorches(LevelData& level, const CaveField& field, MeshData& brackets, bool verbose) {
    const MeshData bracket = makeTorchBracket();
    int torchNumber = 0;
    // Where a torch hangs on the wall met from a floor point along a direction, if any.
    const auto findWall = [&](const glm::vec2& xz, const glm::vec3& direction, float limit,
                              glm::mat4& place) {
        // The flame must burn in the open, clear of the rock over it: try a few heights on the wall.
        for (const float height : {3.0f, 2.6f, 3.4f, 2.2f}) {
            const glm::vec3 from(xz.x, field.floorHeight(xz.x, xz.y) + height, xz.y);
            const float distance = marchToWall(field, from, direction, limit);
            if (distance < 0.0f)
                continue;
            const glm::vec3 wall = from + direction * distance;
            place = placeOnWall(wall - direction * 0.04f, field.airNormal(wall));
            const glm::vec3 flame = transformPoint(place, torchFlameOffset());
            if (field.distance(flame) < -0.3f &&
                field.distance(flame + glm::vec3(0.0f, 0.5f, 0.0f)) < -0.15f &&
                field.distance(flame + glm::vec3(0.0f, 1.1f, 0.0f)) < -0.1f)
                return true;
        }
        return false;
    };
    const auto hang = [&](const glm::mat4& place) {
        brackets.append(bracket, place);
        level.cave.lights.push_back({"Torch_" + std::to_string(++torchNumber),
                                     transformPoint(place, torchFlameOffset()), torchColour, torchReach});
    };
    for (const TorchSpot& spot : level.plan.torches) {
        // Swing the aim a little where the wall straight ahead overhangs.
        bool hung = false;
        for (const float swing : {0.0f, 15.0f, -15.0f, 30.0f, -30.0f, 45.0f, -45.0f, 60.0f, -60.0f}) {
            const float heading = (spot.heading + swing) * degrees;
            glm::mat4 place(1.0f);
            if (findWall(spot.from, glm::vec3(std::cos(heading), 0.0f, std::sin(heading)), 25.0f, place)) {
                hang(place);
                hung = true;
                break;
            }
        }
        if (!hung && verbose)
            std::printf("Warning: no open wall for the torch at (%.1f, %.1f).\n", spot.from.x, spot.from.y);
    }
    for (int added = 0; added < maxExtraTorches; ++added) {
        // The first dark stretch of the way, at eye height.
        bool dark = false;
        glm::vec3 eye(0.0f);
        glm::vec2 along(1.0f, 0.0f);
        for (std::size_t i = 1; i < level.route.size() && !dark; ++i) {
            const glm::vec3 a = level.route[i - 1].floor, b = level.route[i].floor;
            const int steps = std::max(1, static_cast<int>(glm::length(b - a)));
            for (int s = 0; s <= steps && !dark; ++s) {
                eye = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps)) +
                      glm::vec3(0.0f, player::eyeAboveFloor, 0.0f);
                along = glm::normalize(glm::vec2(b.x - a.x, b.z - a.z));
                dark = brightestLight(level, eye) < wantedBrightness;
            }
        }
        if (!dark)
            break;
        // A side wall a little ahead lights the most of the way; take the first place that lights
        // this point well enough, else the one that lights it best.
        const glm::vec3 left(along.y, 0.0f, -along.x);
        glm::mat4 best(1.0f);
        float bestLight = -1.0f;
        for (const float ahead : {5.0f, 2.5f, 0.0f, 7.5f}) {
            for (const float side : {1.0f, -1.0f}) {
                glm::mat4 place(1.0f);
                if (!findWall(glm::vec2(eye.x, eye.z) + along * ahead, left * side, 12.0f, place))
                    continue;
                const glm::vec3 flame = transformPoint(place, torchFlameOffset());
                const float light =
                    luminance(torchColour) * lightFalloff(glm::length(flame - eye), torchReach);
                if (light > bestLight) {
                    bestLight = light;
                    best = place;
                }
            }
            if (bestLight >= wantedBrightness)
                break;
        }
        if (bestLight < 0.0f) {
            if (verbose)
                std::printf("Warning: no wall for a torch near (%.1f, %.1f).\n", eye.x, eye.z);
            break;
        }
        hang(best);
    }
    if (verbose)
        std::printf("Torches: %d (%zu hung by hand)\n", torchNumber, level.plan.torches.size());
}
