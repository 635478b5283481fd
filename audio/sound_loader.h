#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One sound file read into memory, ready to hand to the mixer.
struct SoundSamples {
    int sampleRate = 0;
    std::vector<short> samples; // mono, 16 bits
};

// All the game's sounds together hold at most this many samples (32 MiB; the shipped ones hold
// under 1.5 MiB): files at the length limit would otherwise take seconds and hundreds of megabytes.
constexpr std::size_t soundSampleBudget = std::size_t(16) << 20;

// Reads a mono sound file (any format libsndfile knows). A file that is no regular file (never
// waited on: a FIFO is refused, not opened), does not open, holds no samples, is not mono, is
// implausibly long or holds more than `sampleBudget` samples gives false and the reason in `reason`.
bool readSoundSamples(const std::string& path, SoundSamples& sound, std::string& reason,
                      std::size_t sampleBudget = soundSampleBudget);
