#pragma once

#include "world/cave_map.h"

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <cstdint>

// What helps a player who has never seen this cave find the keys and the door: which floor they have
// walked, which of the door and the keys they have seen, and the switches of those cues. Pure rules,
// no GL: the minimap draws from them, the sound and the prompts read the switches.

enum class MinimapSize { Small, Large };

// Each cue on by default; each a setting of its own.
struct CueSettings {
    bool keyGlint = true;         // sparkle and a faint light on a key not yet taken
    bool keyChime = true;         // a faint chime loop from each key not yet taken
    bool mapMarks = true;         // walked floor lit, the door and keys marked once seen
    bool lockedDoorPrompt = true; // at the door with keys missing, say so before E is pressed
    MinimapSize minimapSize = MinimapSize::Small;
};

// The floor the player has walked, as a square grid over the minimap's ground plan (see cave_map.h):
// a cell is explored once the player has stood within `revealRadius` of its centre.
class ExploredFloor {
public:
    static constexpr int cellsPerSide = 128;
    static constexpr float cellSize = caveMap::size / cellsPerSide;
    // What a lantern shows of the floor around the player, in metres.
    static constexpr float revealRadius = 4.0f;

    // Marks the cells around a world point; returns true when any became explored. A point off the
    // map (or not finite) marks nothing.
    bool markAround(const glm::vec3& position);
    bool isExplored(float x, float z) const;
    std::size_t exploredCount() const { return explored; }
    void clear();
    // Row-major from (minX, minZ), one byte a cell: 255 explored, 0 not. The minimap's texture.
    const std::uint8_t* cells() const { return grid.data(); }

private:
    std::array<std::uint8_t, cellsPerSide * cellsPerSide> grid{};
    std::size_t explored = 0;
    int lastCellX = -1; // the cell last marked from: standing still costs nothing
    int lastCellZ = -1;
};

// The door and the keys, each marked on the map once seen: in front of the eye, near enough, and not
// hidden by rock.
enum class Landmark { Door, Key1, Key2 };
constexpr std::size_t landmarkCount = 3;

struct SeenLandmarks {
    std::array<bool, landmarkCount> seen{};
    bool isSeen(Landmark which) const { return seen[static_cast<std::size_t>(which)]; }
    void clear() { seen.fill(false); }
};

// What one run has found.
struct Wayfinding {
    ExploredFloor floor;
    SeenLandmarks landmarks;
    std::array<bool, 2> chimeHeard{}; // each key's chime has come within hearing this run
    float lastElapsed = -1.0f;        // the run's clock at the last update: a new run starts it again
    // Forgets the last run's finds when the clock went back (a new run), then notes this time.
    // Returns true for the first update of a run.
    bool followRun(float elapsed);
};

// A key's chime fades to nothing at this distance (through rock too: sound finds its way).
constexpr float keyChimeHearingDistance = 22.0f;
// Marks the keys whose chime plays (not taken, the cue on) and that are now within hearing of the
// eye; returns true when one was heard for the first time this run.
bool noteChimesHeard(Wayfinding& found, const glm::vec3& eye, const std::array<glm::vec3, 2>& keys,
                     const std::array<bool, 2>& chiming);

// Farther than this a lantern-lit cave shows nothing: the door, lit by the lamp beyond it.
constexpr float sightDistance = 40.0f;
// A key is small: past its glint's few metres of light, a clear line down a dark passage shows nothing
// a player could make out, so it is not marked from there.
constexpr float keySightDistance = 18.0f;
// Within this angle of the view's direction (a little more than the picture's half width).
constexpr float sightHalfAngleCos = 0.6f; // about 53 degrees

// Whether a target is in view from `eye` looking along `front` and within `reach`, before the rock is
// asked.
bool isInSight(const glm::vec3& eye, const glm::vec3& front, const glm::vec3& target,
               float reach = sightDistance);

// Marks each landmark not yet seen that is in sight and whose line from the eye is clear;
// lineIsClear(eye, target) -> bool asks the level (a ray through the physics world). The rock test
// runs only for landmarks in sight and not yet seen, so it costs nothing once all are found.
// Returns true when one became seen.
template <class LineIsClear>
bool noteSeenLandmarks(SeenLandmarks& marks, const glm::vec3& eye, const glm::vec3& front,
                       const std::array<glm::vec3, landmarkCount>& targets, LineIsClear&& lineIsClear) {
    bool changed = false;
    for (std::size_t i = 0; i < landmarkCount; ++i) {
        const float reach = i == static_cast<std::size_t>(Landmark::Door) ? sightDistance : keySightDistance;
        if (!marks.seen[i] && isInSight(eye, front, targets[i], reach) && lineIsClear(eye, targets[i])) {
            marks.seen[i] = true;
            changed = true;
        }
    }
    return changed;
}

struct SessionState;
// Whether E would do something now: a key not yet taken within reach, or the door with both keys.
// The crosshair's dot brightens then.
bool somethingToUse(const SessionState& session);

// What the locked door says with keyCount keys in hand (fewer than two): the words of E's knock and
// of the prompt shown before it, the same so the player reads one message.
inline constexpr const char* oneKeyMissingMessage = "The door is locked: one key is missing";
inline constexpr const char* twoKeysMissingMessage = "The door is locked: two keys are missing";
const char* lockedDoorMessage(int keyCount);
// At the door with keys missing: the prompt that says how many (null when there is none to show).
const char* lockedDoorPrompt(bool nearDoor, int keyCount);
