#pragma once

#include <string>
#include <vector>

// One sound file read into memory, ready to hand to the mixer.
struct SoundSamples {
    int sampleRate = 0;
    std::vector<short> samples; // mono, 16 bits
};

// Reads a mono sound file (any format libsndfile knows). A file that does not open, holds no
// samples, is not mono or is implausibly long gives false and the reason in `reason`.
bool readSoundSamples(const std::string& path, SoundSamples& sound, std::string& reason);
