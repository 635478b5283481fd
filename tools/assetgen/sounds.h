#pragma once

#include "audio/sound_files.h"

#include <cstdint>
#include <string>
#include <vector>

// The game's sounds, synthesised from a seed: filtered noise, envelopes, decaying sines for the
// modes of metal and wood. Samples are mono in [-1, 1] at soundSampleRate; looped sounds have
// ends that meet, the others start and end in silence.
std::vector<float> makeSound(Sound sound, std::uint32_t seed);

// 16-bit PCM WAV through libsndfile, the same bytes for the same samples.
bool writeSound(const std::vector<float>& samples, const std::string& path, std::string& error);
