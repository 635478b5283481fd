/*
 * Opens one sound file through libsndfile and decodes it into 16-bit samples, or gives a short
 * reason for refusing it. Checks run from cheap to costly: first what kind of file the path is,
 * then what its header claims, and only then is memory reserved and the data decoded. The
 * descriptor belongs to this code until libsndfile takes it over.
 */
#include "audio/sound_loader.h"

#include "framework/file_kind.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nothing the game plays is longer than a few seconds; a header claiming more is broken.
constexpr sf_count_t longestSound = 60 * 192000;

// A unique_ptr does not call its deleter on null, so a failed open never reaches sf_close.
struct CloseSoundFile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

bool readSoundSamples(const std::string& path, SoundSamples& sound, std::string& reason,
                      std::size_t sampleBudget) {
    // Opened without waiting, so a FIFO in the file's place cannot hold the game, then looked at.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = std::string("it is ") + fileKindName(status.st_mode) + ", not a file";
        // No libsndfile handle owns the descriptor yet, so this exit has to close it.
        close(descriptor);
        return false;
    }
    SF_INFO info{};
    // libsndfile closes the descriptor with the file.
    const std::unique_ptr<SNDFILE, CloseSoundFile> file(sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE));
    if (!file) {
        // With no handle to ask, libsndfile reports the failure of the last open through null.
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
    if (static_cast<std::size_t>(info.frames) > sampleBudget) {
        reason = "the game's sounds together would hold more than " +
                 std::to_string(soundSampleBudget * sizeof(short) >> 20) + " MiB of samples";
        return false;
    }
    // Refusals above leave `sound` untouched; a failed read below does not.
    sound.sampleRate = info.samplerate;
    // In mono one frame is one sample, so info.frames shorts are exactly what the read may fill.
    sound.samples.assign(static_cast<std::size_t>(info.frames), 0);
    const sf_count_t read = sf_readf_short(file.get(), sound.samples.data(), info.frames);
    if (read <= 0) {
        reason = "its samples cannot be read";
        return false;
    }
    // The decoder may deliver fewer frames than the header announced; without this the sound would
    // end in zeros.
    sound.samples.resize(static_cast<std::size_t>(read));
    return true;
}
