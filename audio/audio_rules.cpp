#include "audio/audio_rules.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace {

constexpr float fullTurn = 6.2831855f;

float unit(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

bool footstepFalls(float previousPhase, float phase, bool moving, bool onGround) {
    if (!moving || !onGround) {
        return false;
    }
    // The phase only grows while walking; a smaller value means it wrapped past a full turn.
    const float unwrapped = phase < previousPhase ? phase + fullTurn : phase;
    for (const float fall : {footstepPhase, footstepPhase + fullTurn}) {
        if (previousPhase < fall && unwrapped >= fall) {
            return true;
        }
    }
    return false;
}

float groupGain(const AudioSettings& settings, SoundGroup group) {
    const float part = group == SoundGroup::Effects ? settings.effectsVolume : settings.ambienceVolume;
    return unit(settings.masterVolume) * unit(part);
}

float heartbeatInterval(float timeLeft) {
    if (!(timeLeft > 0.0f) || timeLeft > heartbeatStart) {
        return 0.0f;
    }
    // A calm beat a second apart at ten seconds, racing at the end.
    constexpr float slowest = 1.0f, fastest = 0.4f;
    return fastest + (slowest - fastest) * (timeLeft / heartbeatStart);
}

float tremorGain(float timeLeft, float timeLimit) {
    // Even the first tremor is clearly heard; the last ones at full strength.
    constexpr float first = 0.45f;
    if (!(timeLimit > 0.0f)) {
        return 1.0f;
    }
    const float spent = 1.0f - unit(timeLeft / timeLimit);
    return first + (1.0f - first) * spent;
}

std::size_t chooseAudibleTorches(const glm::vec3& listener, const glm::vec3* torches, std::size_t torchCount,
                                 float hearingDistance, std::size_t* chosen, std::size_t capacity) {
    // An insertion into a short sorted list: a few dozen torches and a handful of sources, so this
    // beats any sort and needs no memory of its own.
    float chosenDistance[64];
    capacity = std::min<std::size_t>(capacity, 64);
    std::size_t count = 0;
    for (std::size_t i = 0; i < torchCount; ++i) {
        const float distance = glm::distance(listener, torches[i]);
        if (!(distance <= hearingDistance)) {
            continue;
        }
        std::size_t at = count;
        while (at > 0 && chosenDistance[at - 1] > distance) {
            --at;
        }
        if (at >= capacity) {
            continue;
        }
        const std::size_t last = std::min(count, capacity - 1);
        for (std::size_t j = last; j > at; --j) {
            chosen[j] = chosen[j - 1];
            chosenDistance[j] = chosenDistance[j - 1];
        }
        chosen[at] = i;
        chosenDistance[at] = distance;
        count = std::min(count + 1, capacity);
    }
    return count;
}
