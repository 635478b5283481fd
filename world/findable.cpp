/*
 * Gives the level's two keys a light and a glint each, and keeps those, the wayfinding record and
 * the chimes in step with the session. addKeyGlints appends the lights and emitters to the world's
 * lists once; updateWayfinding finds them there again each frame, lights by name and emitters by
 * style and origin. Both therefore rely on the key positions staying as they were when the glints
 * were added.
 */
#include "world/findable.h"

#include "world/session.h"
#include "world/world.h"

#include <cstring>

namespace {

// Warm and faint: it shows the key's place on the floor without lighting the passage.
constexpr glm::vec3 glintColor{2.0f, 1.3f, 0.55f};
constexpr float glintReach = 5.0f;
constexpr glm::vec3 glintAbove{0.0f, 0.35f, 0.0f};
// The door and the keys are colliders themselves: the line stops this short of their centres.
constexpr float landmarkClearance = 1.0f;

// Index 0 stands for key 1; any other index reads key 2's flag.
bool keyTaken(const SessionState& session, int key) {
    return key == 0 ? session.key1Collected : session.key2Collected;
}

} // namespace

// Compares the first eight characters only, so "KeyGlint_1" and "KeyGlint_2" both match, whatever
// follows the prefix.
bool isKeyGlintLight(const char* name) {
    return std::strncmp(name, "KeyGlint", 8) == 0;
}

void addKeyGlints(World& world) {
    const bool present[2] = {world.cave.hasKey1, world.cave.hasKey2};
    const glm::vec3 places[2] = {world.cave.key1Position, world.cave.key2Position};
    for (int key = 0; key < 2; ++key) {
        if (!present[key]) {
            continue;
        }
        PointLight light;
        light.color = glintColor;
        // The light hangs 0.35 above the key, while the emitter below is made at the key's own
        // position, which updateWayfinding later looks for.
        light.position = places[key] + glintAbove;
        light.attenuation = glm::vec3(glintReach);
        light.name = keyGlintLightNames[key];
        world.sceneLights.push_back(light);
        world.sceneEmitters.emplace_back(places[key], EmitterStyle::Glint);
    }
}

std::array<glm::vec3, 3> landmarkPositions(const World& world) {
    return {world.cave.doorPosition, world.cave.key1Position, world.cave.key2Position};
}

std::array<bool, 2> chimingKeys(const World& world, const SessionState& session) {
    const bool on = world.cues.keyChime;
    return {on && world.cave.hasKey1 && !session.key1Collected,
            on && world.cave.hasKey2 && !session.key2Collected};
}

bool updateWayfinding(World& world, const SessionState& session) {
    Wayfinding& found = world.wayfinding;
    // Asked before anything is marked or seen, so a new run's first finds are not mixed with the
    // last run's.
    const bool newRun = found.followRun(session.elapsedTime);
    const glm::vec3 eye = world.player.eye;
    found.floor.markAround(eye);
    noteSeenLandmarks(found.landmarks, eye, world.player.front, landmarkPositions(world),
                      [&world](const glm::vec3& from, const glm::vec3& to) {
                          return world.physics.isLineClear(from, to, landmarkClearance);
                      });
    const glm::vec3 places[2] = {world.cave.key1Position, world.cave.key2Position};
    for (int key = 0; key < 2; ++key) {
        const bool shown = world.cues.keyGlint && !keyTaken(session, key);
        for (PointLight& light : world.sceneLights) {
            if (light.name == keyGlintLightNames[key]) {
                // The light is turned black rather than removed, so the same entry can shine again
                // when a later run puts the key back.
                light.color = shown ? glintColor : glm::vec3(0.0f);
            }
        }
        for (ParticleEmitter& emitter : world.sceneEmitters) {
            // The origin is compared exactly, so an emitter made from even a slightly different
            // position would not be found.
            if (emitter.getStyle() == EmitterStyle::Glint && emitter.getOrigin() == places[key]) {
                // Every run's glint sparkles alike, whatever the title's preview did to it.
                if (newRun) {
                    emitter = ParticleEmitter(places[key], EmitterStyle::Glint);
                }
                // Set after the rebuild above, which replaces the whole emitter and with it this
                // flag.
                emitter.hidden = !shown;
            }
        }
    }
    return noteChimesHeard(found, eye, {places[0], places[1]}, chimingKeys(world, session));
}
