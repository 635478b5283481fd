// Reading sound files: the shipped ones load, broken ones are refused with a reason, never a crash.
#include "audio/sound_files.h"
#include "audio/sound_loader.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// Writes a 16-bit WAV at 22050 Hz whose samples all have the value 1000 and returns its path. A
// frame holds one sample per channel, so two channels of 500 frames need 1000 values. The file has
// to be closed before the return, because callers read its bytes back straight away.
std::string writeWav(const TempTree& tree, const std::string& name, int channels, int frames) {
    const std::string path = tree.path(name);
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr);
    const std::vector<short> samples(static_cast<std::size_t>(channels * frames), 1000);
    sf_writef_short(file, samples.data(), frames);
    sf_close(file);
    return path;
}

TEST(SoundLoader, TheShippedSoundsLoadAsMonoAtTheGameRate) {
    for (const SoundFile& file : soundFiles) {
        SCOPED_TRACE(file.path);
        SoundSamples sound;
        std::string reason;
        ASSERT_TRUE(readSoundSamples(std::string(PELLIX_SOURCE_DIR) + "/" + file.path, sound, reason))
            << reason;
        EXPECT_EQ(sound.sampleRate, soundSampleRate);
        EXPECT_GT(sound.samples.size(), 1000u);
    }
}

TEST(SoundLoader, BrokenFilesAreRefusedWithAReason) {
    TempTree tree;
    // The two header cases below are cut from the bytes of this good file, so the missing rest is
    // the only thing that can get them refused.
    const std::string wav = writeWav(tree, "good.wav", 1, 2000);
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* name;
        std::string path;
        const char* says; // part of the reason, "" when any reason will do
        // Only the last case sets its own limit: 1999 against the 2000 frames of good.wav, so a
        // file that is otherwise fine is refused for its size alone.
        std::size_t budget = soundSampleBudget;
    };
    const std::string fifo = tree.path("fifo.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Case cases[] = {
        {"missing", tree.path("nothing_here.wav"), ""},
        {"empty", tree.write("empty.wav", ""), ""},
        {"text", tree.write("text.wav", "this is not a sound\n"), ""},
        {"header only", tree.write("header.wav", bytes.substr(0, 44)), ""},
        {"riff cut in the header", tree.write("cut.wav", bytes.substr(0, 20)), ""},
        {"stereo", writeWav(tree, "stereo.wav", 2, 500), "2 channels"},
        {"a folder", tree.makeDirectory("folder.wav"), "a directory, not a file"},
        // Opening a FIFO for reading would wait for a writer that never comes.
        {"a FIFO", fifo, "a FIFO, not a file"},
        {"beyond what the sounds may still hold", wav, "MiB of samples", 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundSamples sound;
        std::string reason;
        EXPECT_FALSE(readSoundSamples(c.path, sound, reason, c.budget));
        // Checked on its own, because the search below accepts any reason for the cases that ask
        // for no particular text.
        EXPECT_FALSE(reason.empty());
        EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
    }
}

TEST(SoundLoader, AFileCutShortGivesTheSamplesThatAreThere) {
    TempTree tree;
    const std::string wav = writeWav(tree, "good.wav", 1, 2000);
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the 44 header bytes, which still announce 2000 samples, and 2 bytes for each of the
    // first 700 samples: 1444 bytes in all. The loader has to go by the samples it could read, not
    // by the announced length.
    const std::string cut = tree.write("cut.wav", bytes.substr(0, 44 + 2 * 700));
    SoundSamples sound;
    std::string reason;
    ASSERT_TRUE(readSoundSamples(cut, sound, reason)) << reason;
    EXPECT_EQ(sound.samples.size(), 700u);
    EXPECT_EQ(sound.samples.front(), 1000);
}

} // namespace
