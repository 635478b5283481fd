/*
 * Keeps what one run has discovered and answers the questions the cues ask. followRun watches the
 * run's clock and wipes floor, landmarks and chimes when a new run begins, so it has to come
 * before that frame's marking or the fresh marks are lost. The sight, door and crosshair functions
 * keep no state and work from their arguments alone.
 */
#include "world/wayfinding.h"

#include "world/session.h"

#include <algorithm>
#include <cmath>

bool ExploredFloor::markAround(const glm::vec3& position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.z)) {
        return false;
    }
    const float u = (position.x - caveMap::minX) / cellSize;
    const float v = (position.z - caveMap::minZ) / cellSize;
    const float reach = revealRadius / cellSize;
    // Positions a little off the map pass, since their circle can still reach edge cells. The test
    // also keeps huge values away from the int casts below.
    if (u < -reach || v < -reach || u > cellsPerSide + reach || v > cellsPerSide + reach) {
        return false;
    }
    const int cellX = static_cast<int>(std::floor(u));
    const int cellZ = static_cast<int>(std::floor(v));
    // The marked patch depends only on the cell, so a second pass from the same one would find
    // nothing new.
    if (cellX == lastCellX && cellZ == lastCellZ) {
        return false;
    }
    lastCellX = cellX;
    lastCellZ = cellZ;
    bool changed = false;
    // The square is a cell wider than the reach on each side, and the circle test trims it: a
    // reach of 5.5 cells gives -7 to 7.
    const int low = static_cast<int>(std::floor(-reach)) - 1;
    const int high = static_cast<int>(std::ceil(reach)) + 1;
    for (int dz = low; dz <= high; ++dz) {
        for (int dx = low; dx <= high; ++dx) {
            const int x = cellX + dx;
            const int z = cellZ + dz;
            // Without this clip, x = -1 would land in the last cell of the row before.
            if (x < 0 || z < 0 || x >= cellsPerSide || z >= cellsPerSide) {
                continue;
            }
            // From the cell the player stands in, so the lit patch moves in whole cells.
            const float ox = static_cast<float>(dx);
            const float oz = static_cast<float>(dz);
            if (ox * ox + oz * oz > reach * reach) {
                continue;
            }
            std::uint8_t& cell = grid[static_cast<std::size_t>(z * cellsPerSide + x)];
            if (cell == 0) {
                cell = 255;
                ++explored;
                changed = true;
            }
        }
    }
    return changed;
}

bool ExploredFloor::isExplored(float x, float z) const {
    const float u = std::floor((x - caveMap::minX) / cellSize);
    const float v = std::floor((z - caveMap::minZ) / cellSize);
    // Written as a negated "inside" test so that NaN, which fails every comparison, is rejected
    // before the casts.
    if (!(u >= 0.0f && v >= 0.0f && u < cellsPerSide && v < cellsPerSide)) {
        return false;
    }
    return grid[static_cast<std::size_t>(static_cast<int>(v) * cellsPerSide + static_cast<int>(u))] != 0;
}

void ExploredFloor::clear() {
    grid.fill(0);
    explored = 0;
    // Forgetting the last cell matters: a new run starting in that same cell would otherwise
    // return early from markAround and stay unmarked.
    lastCellX = lastCellZ = -1;
}

bool Wayfinding::followRun(float elapsed) {
    // An equal time is not a new run, so a clock standing still at 42 s keeps the finds, while 42
    // s followed by 0.02 s clears them.
    const bool newRun = lastElapsed < 0.0f || elapsed < lastElapsed;
    if (newRun) {
        floor.clear();
        landmarks.clear();
        chimeHeard.fill(false);
    }
    lastElapsed = elapsed;
    return newRun;
}

bool noteChimesHeard(Wayfinding& found, const glm::vec3& eye, const std::array<glm::vec3, 2>& keys,
                     const std::array<bool, 2>& chiming) {
    bool first = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (chiming[i] && !found.chimeHeard[i] && glm::length(keys[i] - eye) < keyChimeHearingDistance) {
            found.chimeHeard[i] = true;
            first = true;
        }
    }
    return first;
}

bool isInSight(const glm::vec3& eye, const glm::vec3& front, const glm::vec3& target, float reach) {
    const glm::vec3 toTarget = target - eye;
    const float distance = glm::length(toTarget);
    const float frontLength = glm::length(front);
    if (!std::isfinite(distance) || !(frontLength > 0.0f) || !(distance <= reach)) {
        return false;
    }
    // Standing on it counts as seeing it.
    if (distance < 1.0f) {
        return true;
    }
    // Comparing against both lengths avoids normalising either vector. With a unit front and a
    // target 10 m off, the dot product must reach 6: 7 m ahead passes, 5 m does not.
    return glm::dot(toTarget, front) >= sightHalfAngleCos * distance * frontLength;
}

// Any count from one up reads as one key missing, so callers keep a count of two out, as
// lockedDoorPrompt does.
const char* lockedDoorMessage(int keyCount) {
    return keyCount >= 1 ? oneKeyMissingMessage : twoKeysMissingMessage;
}

const char* lockedDoorPrompt(bool nearDoor, int keyCount) {
    if (!nearDoor || keyCount >= 2) {
        return nullptr;
    }
    return lockedDoorMessage(keyCount);
}

// Mirrors the conditions of applyInteractionRules without looking at E; the two must change
// together or the crosshair will promise something E does not do.
bool somethingToUse(const SessionState& session) {
    return (session.nearKey1 && !session.key1Collected) || (session.nearKey2 && !session.key2Collected) ||
           (session.nearDoor && session.key1Collected && session.key2Collected);
}
