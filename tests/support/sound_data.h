#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A sound file read whole for a test to look at: the shipped sounds and the mixes OpenAL records.
struct SoundData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> mono; // the channels averaged, in [-1, 1]
};

// Reads any file libsndfile knows; false with the reason in `error` when it cannot.
bool readSoundData(const std::string& path, SoundData& sound, std::string& error);

// Root mean square of samples [first, first + count), clipped to the data.
double rms(const std::vector<float>& samples, std::size_t first, std::size_t count);

// The part of the signal below / above `cutoff` Hz (two one-pole stages: soft, but enough to
// tell a rumble from a chime).
std::vector<float> lowBand(const std::vector<float>& samples, int sampleRate, double cutoff);
std::vector<float> highBand(const std::vector<float>& samples, int sampleRate, double cutoff);

// The amplitude of the sine at `frequency` Hz in samples [first, first + count), clipped to the
// data: a ringing tone stands out of noise that spreads its energy over every frequency.
double toneLevel(const std::vector<float>& samples, int sampleRate, double frequency, std::size_t first,
                 std::size_t count);
