#include "audio/sound_loader.h"

#include <sndfile.h>

#include <memory>

namespace {

// Nothing the game plays is longer than a few seconds; a header claiming more is broken.
constexpr sf_count_t longestSound = 60 * 192000;

struct CloseSoundFile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

bool readSoundSamples(const std::string& path, SoundSamples& sound, std::string& reason) {
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, CloseSoundFile> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        reason = sf_strerror(nullptr);
        return false;
    }
    if (info.channels != 1) {
        reason = "it has " + std::to_string(info.channels) + " channels; only mono sounds can be placed";
        return false;
    }
    if (info.frames <= 0 || info.samplerate <= 0) {
        reason = "it holds no sound";
        return false;
    }
    if (info.frames > longestSound) {
        reason = "it is far too long for a game sound";
        return false;
    }
    sound.sampleRate = info.samplerate;
    sound.samples.assign(static_cast<std::size_t>(info.frames), 0);
    const sf_count_t read = sf_readf_short(file.get(), sound.samples.data(), info.frames);
    if (read <= 0) {
        reason = "its samples cannot be read";
        return false;
    }
    sound.samples.resize(static_cast<std::size_t>(read));
    return true;
}
