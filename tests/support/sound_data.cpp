/*
 * Reads a sound file into one averaged channel and measures level, frequency bands and single
 * tones on such samples. The range functions clip their range to the samples and return 0 when
 * nothing is left.
 */
#include "support/sound_data.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

bool readSoundData(const std::string& path, SoundData& sound, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // Without a file handle, libsndfile reports the error of the failed open.
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) *
                                   static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    sound.sampleRate = info.samplerate;
    sound.channels = info.channels;
    // Sized by the frames actually read, which may be fewer than the file announces.
    sound.mono.assign(static_cast<std::size_t>(read), 0.0f);
    for (std::size_t i = 0; i < sound.mono.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
        // Averaging lets opposite channels cancel: 0.5 and -0.5 give 0.
        sound.mono[i] = sum / static_cast<float>(info.channels);
    }
    return true;
}

double rms(const std::vector<float>& samples, std::size_t first, std::size_t count) {
    const std::size_t end = std::min(samples.size(), first + count);
    if (first >= end)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = first; i < end; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(end - first));
}

std::vector<float> lowBand(const std::vector<float>& samples, int sampleRate, double cutoff) {
    // Smoothing factor of a one-pole low-pass: a 1000 Hz cutoff at 48000 Hz gives about 0.123.
    const double a = 1.0 - std::exp(-2.0 * 3.14159265358979 * cutoff / sampleRate);
    std::vector<float> out(samples.size());
    double z1 = 0.0, z2 = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        z1 += a * (samples[i] - z1);
        // The second pole smooths the first one's new output, doubling the slope above the cutoff.
        z2 += a * (z1 - z2);
        out[i] = static_cast<float>(z2);
    }
    return out;
}

std::vector<float> highBand(const std::vector<float>& samples, int sampleRate, double cutoff) {
    // The high band is what the low band leaves, so the two add up to the input.
    std::vector<float> out = lowBand(samples, sampleRate, cutoff);
    for (std::size_t i = 0; i < samples.size(); ++i)
        out[i] = samples[i] - out[i];
    return out;
}

double toneLevel(const std::vector<float>& samples, int sampleRate, double frequency, std::size_t first,
                 std::size_t count) {
    const std::size_t end = std::min(samples.size(), first + count);
    if (first >= end)
        return 0.0;
    // Goertzel's recurrence: one frequency of the Fourier transform without computing the others.
    const double coefficient = 2.0 * std::cos(2.0 * 3.14159265358979 * frequency / sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = first; i < end; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // Scaled to amplitude: a sine of peak 0.5 over whole periods gives about 0.5. Rounding can
    // push the power just below zero, hence the max before the root.
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(end - first);
}
