// The shipped sounds as the asset tool makes them: the format the game loads, a sensible length and
// level, no offset, loops that repeat without a click, and each sound in the band it belongs to.
#include "audio/sound_files.h"
#include "support/sound_data.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>

namespace {

namespace fs = std::filesystem;

std::string committed(const SoundFile& sound) {
    return std::string(PELLIX_SOURCE_DIR) + "/" + sound.path;
}

SoundData load(const SoundFile& file) {
    SoundData sound;
    std::string error;
    EXPECT_TRUE(readSoundData(committed(file), sound, error)) << error;
    return sound;
}

// The step from the last sample into the first when the loop repeats, against the largest step among
// the 128 around it: a click stands out of its neighbourhood, a good seam hides among them.
double seamStepRatio(const std::vector<float>& loop) {
    std::vector<float> twice(loop);
    twice.insert(twice.end(), loop.begin(), loop.end());
    const std::size_t seam = loop.size() - 1;
    double largest = 0.0;
    for (std::size_t i = seam - 64; i < seam + 64; ++i)
        if (i != seam)
            largest = std::max(largest, static_cast<double>(std::fabs(twice[i + 1] - twice[i])));
    return std::fabs(twice[seam + 1] - twice[seam]) / largest;
}

TEST(SoundAssets, EveryFileIsShortMonoSixteenBitWavAndAllTogetherStayUnderFiveMegabytes) {
    std::uintmax_t total = 0;
    for (const SoundFile& file : soundFiles) {
        SCOPED_TRACE(file.path);
        SF_INFO info{};
        SNDFILE* handle = sf_open(committed(file).c_str(), SFM_READ, &info);
        ASSERT_NE(handle, nullptr) << sf_strerror(nullptr);
        sf_close(handle);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(info.channels, 1) << "OpenAL places only mono sounds in space";
        EXPECT_EQ(info.samplerate, soundSampleRate);
        const double seconds = static_cast<double>(info.frames) / info.samplerate;
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, file.looped ? 10.0 : 5.0);
        total += fs::file_size(committed(file));
    }
    EXPECT_LT(total, 5u * 1024u * 1024u);
}

TEST(SoundAssets, LevelsAreFullWithoutClippingAndCentredOnZero) {
    for (const SoundFile& file : soundFiles) {
        SCOPED_TRACE(file.path);
        const SoundData sound = load(file);
        ASSERT_FALSE(sound.mono.empty());
        float peak = 0.0f;
        for (float s : sound.mono)
            peak = std::max(peak, std::fabs(s));
        EXPECT_GE(peak, 0.3f) << "too quiet to carry over the others";
        EXPECT_LT(peak, 0.99f) << "clipped";
        const double mean = std::accumulate(sound.mono.begin(), sound.mono.end(), 0.0) /
                            static_cast<double>(sound.mono.size());
        EXPECT_LT(std::fabs(mean), 0.002) << "offset from zero";
    }
}

TEST(SoundAssets, LoopsRepeatWithoutAClickAndOneShotsStartAndEndInSilence) {
    for (const SoundFile& file : soundFiles) {
        SCOPED_TRACE(file.path);
        const SoundData sound = load(file);
        ASSERT_GT(sound.mono.size(), 256u);
        if (file.looped) {
            EXPECT_LE(seamStepRatio(sound.mono), 1.0);
        } else {
            EXPECT_LT(std::fabs(sound.mono.front()), 0.01f);
            EXPECT_LT(std::fabs(sound.mono.back()), 0.01f);
        }
    }
    // The measure does catch a loop cut anywhere but at its seam.
    std::vector<float> cut = load(soundFile(Sound::TitleAmbience)).mono;
    cut.resize(cut.size() * 7 / 10);
    EXPECT_GT(seamStepRatio(cut), 1.0);
}

TEST(SoundAssets, EachSoundSitsInItsBand) {
    struct Case {
        Sound sound;
        bool low;     // true: most energy below 150 Hz; false: most above 1 kHz
        double share; // at least this part of the energy in that band
    };
    const Case cases[] = {
        {Sound::Tremor, true, 0.5},    {Sound::LostCollapse, true, 0.5}, {Sound::Heartbeat, true, 0.5},
        {Sound::KeyChime, false, 0.5}, {Sound::LanternHiss, false, 0.6}, {Sound::Click, false, 0.4},
    };
    for (const Case& c : cases) {
        const SoundFile& file = soundFile(c.sound);
        SCOPED_TRACE(file.path);
        const SoundData sound = load(file);
        const std::vector<float> band = c.low ? lowBand(sound.mono, sound.sampleRate, 150.0)
                                              : highBand(sound.mono, sound.sampleRate, 1000.0);
        const double all = rms(sound.mono, 0, sound.mono.size());
        const double part = rms(band, 0, band.size());
        EXPECT_GE(part * part / (all * all), c.share);
    }
}

} // namespace
