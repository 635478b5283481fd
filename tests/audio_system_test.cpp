// The sound module end to end: scripted frames drive it and the mix is checked. Most runs open it on
// a loopback device and render the mix frame by frame, so each frame's sounds land exactly where the
// script put them however loaded the machine; a few use OpenAL Soft's wave writer, the device a game
// opens. OpenAL reads its configuration once per process, so every run happens in a child process
// that picks its driver before anything opens.
#include "audio/audio_system.h"
#include "audio/sound_files.h"
#include "counting/allocation_count.h"
#include "support/process.h"
#include "support/sound_data.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double frameSeconds = 1.0 / 60.0;

// When the child began to open the device: the wave writer's file starts then and runs on with the
// clock, however long loading the sounds takes afterwards.
Clock::time_point recordingStart;

// How long the first open of the process took: OpenAL's own start-up, the device, the sounds.
double openMilliseconds = 0.0;

// Seconds of sound the open device has mixed (its wave writer has written as many), or -1 without
// a device. On a loaded machine the mixer's thread falls behind the wall clock.
double mixedSeconds() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
    if (device == nullptr || alcIsExtensionPresent(device, "ALC_SOFT_device_clock") != ALC_TRUE) {
        return -1.0;
    }
    const auto clock =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    ALCint64SOFT nanoseconds = 0;
    clock(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    return static_cast<double>(nanoseconds) * 1e-9;
}

// Where the first script began in the mix (seconds the device had mixed by then), -1 without a device.
double scriptOrigin = -1.0;

// On a loopback device: the rate it mixes at, and the mix rendered so far (the channels averaged).
constexpr int loopbackRate = 48000;
bool onLoopback = false;
std::vector<float> loopbackMix;

// Mixes `seconds` more of the loopback device's sound into loopbackMix.
void renderLoopback(AudioSystem& audio, double seconds) {
    static std::vector<float> stereo;
    const int frames = static_cast<int>(std::lround(seconds * loopbackRate));
    stereo.resize(2 * static_cast<std::size_t>(frames));
    if (!audio.renderMix(stereo.data(), frames)) {
        return;
    }
    for (int i = 0; i < frames; ++i)
        loopbackMix.push_back(0.5f * (stereo[2 * i] + stereo[2 * i + 1]));
}

// Plays frames at the game's pace, so the recording's time is the script's time. On a loopback device
// each frame renders its own stretch of the mix. On the wave writer each frame waits for the mix to
// reach it (the wall clock only without a device), so a mixer running behind on a loaded machine
// still hears every frame where the script put it; script time 0 is where the script began in the
// mix, as loading the sounds on a loaded machine can take a second of it.
class Script {
public:
    explicit Script(AudioSystem& audio) : audio(audio), start(recordingStart) {
        if (scriptOrigin < 0.0 && !onLoopback) {
            scriptOrigin = mixedSeconds();
        }
        frame.screen = AudioScreen::Playing;
        // The lantern out of hearing unless a script wants it: the checks listen to one thing at a time.
        frame.lanternPosition = glm::vec3(1000.0f, 0.0f, 0.0f);
        frame.dt = static_cast<float>(frameSeconds);
    }
    // Runs frames until `seconds` after the start; events set on `frame` happen in the first of them.
    void until(double seconds) {
        while (played * frameSeconds < seconds) {
            audio.update(frame);
            frame.tremorStarted = frame.keyTaken = frame.doorOpened = frame.doorKnock = false;
            frame.jumped = frame.landed = frame.buttonClicked = false;
            if (frame.screen == AudioScreen::Playing)
                frame.timeLeft -= frame.dt;
            if (frame.moving) {
                frame.bobPhase += 10.0f * frame.dt;
                if (frame.bobPhase > 6.2831855f)
                    frame.bobPhase -= 6.2831855f;
            }
            ++played;
            if (onLoopback) {
                renderLoopback(audio, frameSeconds);
                continue;
            }
            const double due = scriptOrigin + played * frameSeconds;
            if (mixedSeconds() < 0.0) {
                std::this_thread::sleep_until(start + std::chrono::duration<double>(played * frameSeconds));
            }
            while (mixedSeconds() >= 0.0 && mixedSeconds() < due) {
                std::this_thread::sleep_for(1ms);
            }
        }
    }
    AudioFrame frame;

private:
    AudioSystem& audio;
    Clock::time_point start;
    long played = 0;
};

struct Recording {
    ProcessResult process;
    SoundData sound;
    std::vector<float> lows, highs; // below 150 Hz (rumble, thuds), above 1 kHz (chimes, hiss)
    bool recorded = false;
    // Seconds from the script's start to the first sample written (the times asked for below are
    // script times): negative when paced by the mix, whose recording began before the script did.
    double lateStart = 0.0;
    // RMS of [from, to) seconds, of the whole mix or of a band of it.
    double level(double from, double to) const { return levelOf(sound.mono, from, to); }
    double low(double from, double to) const { return levelOf(lows, from, to); }
    double high(double from, double to) const { return levelOf(highs, from, to); }
    // When low thuds rise out of quiet in [from, to): footsteps, heartbeats.
    std::vector<double> thudTimes(double from, double to) const {
        std::vector<double> times;
        bool loud = false;
        for (double t = from; t < to; t += 0.01) {
            const bool now = low(t, t + 0.01) > 0.01;
            if (now && !loud)
                times.push_back(t);
            loud = now;
        }
        return times;
    }
    int thuds(double from, double to) const { return static_cast<int>(thudTimes(from, to).size()); }
    double levelOf(const std::vector<float>& samples, double from, double to) const {
        const auto at = [&](double t) {
            return static_cast<std::size_t>(std::max(0.0, t - lateStart) * sound.sampleRate);
        };
        return rms(samples, at(from), at(to) - at(from));
    }
};

// In place of a driver: the module opens a loopback device and the script renders the mix.
constexpr const char* loopback = "loopback";

struct Run {
    AudioSettings settings;
    bool muted = false;
    // OpenAL's driver list (a name it does not know means no device), or `loopback`.
    const char* driver = loopback;
    std::function<void(AudioSystem&)> body;
};

Recording record(const Run& run) {
    TempTree tree;
    const std::string wav = tree.path("mix.wav");
    const std::string rendered = tree.path("mix.f32");
    const std::string ended = tree.path("ended.txt");
    onLoopback = std::strcmp(run.driver, loopback) == 0;
    const std::string driver = onLoopback ? "null" : run.driver;
    const std::string config =
        tree.write("alsoft.conf", "[general]\ndrivers = " + driver + "\n[wave]\nfile = " + wav + "\n");
    ChildProcess child([&] {
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", driver.c_str(), 1);
        AudioSystem audio;
        recordingStart = Clock::now();
        if (onLoopback && !run.muted) {
            audio.openLoopback(run.settings, loopbackRate);
        } else {
            audio.open(run.settings, run.muted);
        }
        openMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - recordingStart).count();
        run.body(audio);
        if (onLoopback && audio.isOpen()) {
            std::ofstream(rendered, std::ios::binary)
                .write(reinterpret_cast<const char*>(loopbackMix.data()),
                       static_cast<std::streamsize>(loopbackMix.size() * sizeof(float)));
        }
        const double end = std::chrono::duration<double>(Clock::now() - recordingStart).count();
        std::ofstream(ended) << end << ' ' << scriptOrigin << '\n';
    });
    Recording recording;
    recording.process = child.finish(60s);
    if (onLoopback) {
        // Rendered frame by frame from the script's start: script time is recording time.
        std::ifstream in(rendered, std::ios::binary);
        recording.recorded = in.is_open();
        recording.sound.sampleRate = loopbackRate;
        recording.sound.channels = 1;
        for (float sample = 0.0f; in.read(reinterpret_cast<char*>(&sample), sizeof sample);)
            recording.sound.mono.push_back(sample);
    } else if (std::string error; (recording.recorded = readSoundData(wav, recording.sound, error))) {
        // The writer stops with the device: the file's length, counted back from the end, says
        // when it began. Paced by the mix, script time t lies at origin + t in the recording.
        double end = 0.0, origin = -1.0;
        if (std::ifstream(ended) >> end >> origin) {
            const double length =
                static_cast<double>(recording.sound.mono.size()) / recording.sound.sampleRate;
            recording.lateStart = origin >= 0.0 ? -origin : std::max(0.0, end - length);
        }
    }
    recording.lows = lowBand(recording.sound.mono, recording.sound.sampleRate, 150.0);
    recording.highs = highBand(recording.sound.mono, recording.sound.sampleRate, 1000.0);
    return recording;
}

TEST(AudioSystem, ATremorRumblesWithinAFewFramesOfTheShake) {
    const Recording r = record({{}, false, loopback, [](AudioSystem& audio) {
                                    Script script(audio);
                                    script.until(1.0);
                                    script.frame.tremorStarted = true;
                                    script.until(1.8);
                                }});
    ASSERT_TRUE(r.recorded) << r.process.output << r.process.errors;
    EXPECT_EQ(r.process.output, "");
    const double before = r.low(0.3, 0.95);
    // Six frames after the shake the rumble is there; it keeps going.
    EXPECT_GT(r.low(1.0, 1.1), 10.0 * before + 0.005);
    EXPECT_GT(r.low(1.2, 1.7), 10.0 * before + 0.02);
}

TEST(AudioSystem, FootstepsWhileWalkingAndNoneWhileStanding) {
    const Recording r = record({{}, false, loopback, [](AudioSystem& audio) {
                                    Script script(audio);
                                    script.until(1.5);
                                    script.frame.moving = true;
                                    script.until(3.5);
                                    script.frame.moving = false;
                                    script.until(4.5);
                                }});
    ASSERT_TRUE(r.recorded) << r.process.output << r.process.errors;
    EXPECT_EQ(r.thuds(0.1, 1.5), 0) << "standing";
    EXPECT_GE(r.thuds(1.5, 3.6), 2) << "walking";
    EXPECT_LE(r.thuds(1.5, 3.6), 4) << "walking";
    EXPECT_EQ(r.thuds(3.9, 4.5), 0) << "standing again";
}

TEST(AudioSystem, TheHeartbeatStartsTenSecondsBeforeTheEndAndQuickens) {
    const Recording r = record({{}, false, loopback, [](AudioSystem& audio) {
                                    Script script(audio);
                                    script.frame.timeLeft = 10.5f;
                                    script.until(4.5);
                                }});
    ASSERT_TRUE(r.recorded) << r.process.output << r.process.errors;
    EXPECT_EQ(r.thuds(0.05, 0.45), 0) << "more than ten seconds left";
    const std::vector<double> beats = r.thudTimes(0.45, 4.5);
    ASSERT_GE(beats.size(), 4u);
    EXPECT_LT(beats.front(), 0.6) << "the first beat at ten seconds left";
    const double firstGap = beats[1] - beats[0], lastGap = beats.back() - beats[beats.size() - 2];
    EXPECT_GT(firstGap, 0.8);
    EXPECT_LT(lastGap, firstGap - 0.08);
}

TEST(AudioSystem, AKeyChimesWhenItIsTaken) {
    const Recording r = record({{}, false, loopback, [](AudioSystem& audio) {
                                    Script script(audio);
                                    script.frame.lanternPosition = glm::vec3(0.2f, -0.4f, -0.5f);
                                    script.until(1.0);
                                    script.frame.keyTaken = true;
                                    script.until(1.6);
                                }});
    ASSERT_TRUE(r.recorded) << r.process.output << r.process.errors;
    // Heard over the lantern's hiss, which sits in the same band.
    EXPECT_GT(r.high(1.0, 1.4), 3.0 * r.high(0.4, 0.95));
    EXPECT_GT(r.high(0.4, 0.95), 0.0005) << "the lantern hisses from the hand";
}

TEST(AudioSystem, ATorchCracklesLouderNearThanFarAndNotBeyondHearing) {
    const Recording r = record({{}, false, loopback, [](AudioSystem& audio) {
                                    // More torches than sources, all far, and one near the path.
                                    std::vector<glm::vec3> torches = {{0.0f, 0.0f, -1.5f}};
                                    for (int i = 0; i < 40; ++i)
                                        torches.push_back({200.0f + i, 0.0f, 0.0f});
                                    audio.setTorches(torches);
                                    Script script(audio);
                                    script.until(1.2);
                                    script.frame.listenerPosition = glm::vec3(0.0f, 0.0f, 15.0f);
                                    script.until(2.4);
                                    script.frame.listenerPosition = glm::vec3(0.0f, 0.0f, 40.0f);
                                    script.until(3.2);
                                }});
    ASSERT_TRUE(r.recorded) << r.process.output << r.process.errors;
    const double near = r.level(0.2, 1.1), far = r.level(1.4, 2.3), beyond = r.level(2.6, 3.2);
    EXPECT_GT(near, 0.01);
    EXPECT_GT(near, 2.0 * far);
    EXPECT_GT(far, 0.0005) << "still heard at 15 m";
    EXPECT_LT(beyond, 1e-4) << "paused beyond hearing";
}

TEST(AudioSystem, PausingHoldsTheSoundAndResumingBringsItBack) {
    const Recording r = record({{}, false, loopback, [](AudioSystem& audio) {
                                    audio.setTorches({{0.0f, 0.0f, -1.0f}});
                                    Script script(audio);
                                    script.until(0.8);
                                    script.frame.screen = AudioScreen::Paused;
                                    script.until(1.6);
                                    script.frame.screen = AudioScreen::Playing;
                                    script.until(2.2);
                                    audio.pause(true);
                                    script.until(2.8);
                                }});
    ASSERT_TRUE(r.recorded) << r.process.output << r.process.errors;
    EXPECT_GT(r.level(0.2, 0.75), 0.01);
    EXPECT_LT(r.level(0.95, 1.55), 1e-4) << "the pause screen";
    EXPECT_GT(r.level(1.75, 2.15), 0.01);
    EXPECT_LT(r.level(2.35, 2.8), 1e-4) << "pause(true)";
}

TEST(AudioSystem, TheTitleHasItsCaveAndTheLostScreenCollapsesIntoSilence) {
    const Recording r = record({{}, false, loopback, [](AudioSystem& audio) {
                                    Script script(audio);
                                    script.frame.screen = AudioScreen::Title;
                                    script.until(1.0);
                                    script.frame.screen = AudioScreen::Lost;
                                    script.until(6.2);
                                }});
    ASSERT_TRUE(r.recorded) << r.process.output << r.process.errors;
    const double title = r.level(0.2, 0.95), collapse = r.level(1.1, 2.5), after = r.level(5.8, 6.2);
    EXPECT_GT(title, 0.005);
    EXPECT_GT(collapse, title);
    EXPECT_LT(after, 1e-4);
}

TEST(AudioSystem, TheDoorKnocksThenUnlocksAndCreaksAndTheWonScreenStings) {
    const Recording r = record({{}, false, loopback, [](AudioSystem& audio) {
                                    Script script(audio);
                                    script.until(0.5);
                                    script.frame.doorKnock = true;
                                    script.until(1.2);
                                    script.frame.doorOpened = true;
                                    script.until(1.25);
                                    script.frame.screen = AudioScreen::Won;
                                    script.until(3.6);
                                }});
    ASSERT_TRUE(r.recorded) << r.process.output << r.process.errors;
    const double quiet = r.level(0.1, 0.45);
    EXPECT_LT(quiet, 1e-4);
    struct Heard {
        const char* what;
        double from, to;
    };
    const Heard heard[] = {{"knock", 0.5, 0.9}, {"lock", 1.2, 1.7}, {"creak", 1.8, 2.0}, {"sting", 2.1, 3.4}};
    for (const Heard& h : heard)
        EXPECT_GT(r.level(h.from, h.to), 0.01) << h.what;
    EXPECT_GT(r.high(2.1, 3.4), r.high(1.85, 2.0)) << "the sting rings above the creak";
}

TEST(AudioSystem, SwitchedOffItSaysWhyOnceAndStaysSilent) {
    struct Case {
        const char* name;
        AudioSettings settings;
        bool muted;
        const char* driver;
        std::string line; // "" when sound is on
        bool recorded;
    };
    AudioSettings off;
    off.enabled = false;
    AudioSettings silent;
    silent.masterVolume = 0.0f;
    const Case cases[] = {
        {"--mute", {}, true, "wave", "Sound is off: --mute was given.\n", false},
        {"enabled = false", off, false, "wave",
         "Sound is off: enabled = false in assets/settings/audio_standard.ini.\n", false},
        {"no device", {}, false, "no_such_driver", "Sound is off: no sound device could be opened.\n", false},
        {"master volume 0", silent, false, "wave", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Recording r = record({c.settings, c.muted, c.driver, [](AudioSystem& audio) {
                                        // Everything a game does, none of which may fail when sound is off.
                                        audio.setTorches({{0.0f, 0.0f, -1.0f}});
                                        Script script(audio);
                                        script.frame.tremorStarted = script.frame.keyTaken = true;
                                        script.frame.buttonClicked = script.frame.doorOpened = true;
                                        script.frame.moving = true;
                                        script.until(0.8);
                                        audio.pause(true);
                                        audio.pause(false);
                                        script.frame.screen = AudioScreen::Lost;
                                        script.until(1.0);
                                    }});
        ASSERT_TRUE(r.process.exited);
        EXPECT_EQ(r.process.exitStatus, 0);
        EXPECT_EQ(r.process.output, c.line);
        EXPECT_EQ(r.recorded, c.recorded);
        if (r.recorded) {
            EXPECT_LT(r.level(0.0, 1.0), 1e-4);
        }
    }
}

// Run on its own by the next test, from a copy of this program in a project tree of its own.
TEST(AudioSystem, PlaysEveryEventWithTheSoundsItFinds) {
    const Recording r = record({{}, false, loopback, [](AudioSystem& audio) {
                                    audio.setTorches({{0.0f, 0.0f, -1.0f}});
                                    Script script(audio);
                                    script.frame.tremorStarted = script.frame.keyTaken = true;
                                    script.frame.jumped = script.frame.landed = script.frame.doorKnock = true;
                                    script.frame.buttonClicked = script.frame.moving = true;
                                    script.frame.timeLeft = 5.0f;
                                    script.until(0.5);
                                }});
    std::printf("%s", r.process.output.c_str());
    EXPECT_TRUE(r.process.exited);
    EXPECT_EQ(r.process.exitStatus, 0);
    EXPECT_TRUE(r.recorded);
    EXPECT_GT(r.level(0.05, 0.5), 0.01);
}

TEST(AudioSystem, AMissingOrBrokenSoundFileIsNamedOnceAndTheOthersPlay) {
    TempTree tree;
    tree.write("CMakeLists.txt", "");
    const std::string program = tree.copyExecutable("/proc/self/exe", "build/tests/audio_system_test");
    tree.makeDirectory("assets/sounds");
    for (const SoundFile& file : soundFiles)
        std::filesystem::copy_file(std::string(PELLIX_SOURCE_DIR) + "/" + file.path, tree.path(file.path));
    std::filesystem::remove(tree.path(soundFile(Sound::KeyChime).path));
    tree.write(soundFile(Sound::Tremor).path, "RIFF, but nothing after it");
    // Something else in a file's place is named as what it is; a FIFO is never opened (that would wait).
    std::filesystem::remove(tree.path(soundFile(Sound::Jump).path));
    tree.makeDirectory(soundFile(Sound::Jump).path);
    std::filesystem::remove(tree.path(soundFile(Sound::Land).path));
    ASSERT_EQ(mkfifo(tree.path(soundFile(Sound::Land).path).c_str(), 0600), 0);

    ChildProcess run({program, "--gtest_filter=AudioSystem.PlaysEveryEventWithTheSoundsItFinds"},
                     tree.path("build/tests"));
    const ProcessResult result = run.finish(60s);
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    const std::string missing =
        "Sound file not found: assets/sounds/key_chime.wav (that sound stays silent)\n";
    const std::string broken = "Sound file '" + tree.path("assets/sounds/tremor.wav") + "' cannot be used: ";
    EXPECT_NE(result.output.find(missing), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(broken), std::string::npos) << result.output;
    const std::pair<const char*, const char*> blocked[] = {{"jump", "a directory"}, {"land", "a FIFO"}};
    for (const auto& [name, kind] : blocked) {
        const std::string path = std::string("assets/sounds/") + name + ".wav";
        const std::string line = "Sound file '" + path + "' cannot be used: " + tree.path(path) + " is " +
                                 kind + ", not a file (that sound stays silent)\n";
        EXPECT_NE(result.output.find(line), std::string::npos) << result.output;
    }
    int lines = 0;
    for (std::size_t at = result.output.find("Sound file"); at != std::string::npos;
         at = result.output.find("Sound file", at + 1))
        ++lines;
    EXPECT_EQ(lines, 4) << "one line each, no more: " << result.output;
}

// Times what a game does with the module: opening it at start-up, and a long walk past many torches with
// every event now and then. Runs in the child; prints its figures.
void measure(AudioSystem& audio) {
    const auto opening = Clock::now();
    audio.open(AudioSettings{}, false); // again: the device and the sounds without OpenAL's own start-up
    const double reopenMs = std::chrono::duration<double, std::milli>(Clock::now() - opening).count();

    std::vector<glm::vec3> torches;
    for (int i = 0; i < 60; ++i)
        torches.push_back({(i % 10) * 8.0f, 2.0f, (i / 10) * 8.0f});
    audio.setTorches(torches);
    AudioFrame frame;
    frame.screen = AudioScreen::Playing;
    frame.moving = true;
    frame.dt = 1.0f / 60.0f;
    frame.timeLeft = 9.0f;
    audio.update(frame); // the screen's loops start outside the count

    constexpr int frames = 2000;
    std::vector<double> times(frames);
    long allocated = 0;
    for (int i = 0; i < frames; ++i) {
        frame.listenerPosition = glm::vec3(i * 0.04f, 3.0f, i * 0.03f);
        frame.bobPhase = std::fmod(i * 10.0f / 60.0f, 6.2831855f);
        frame.tremorStarted = i % 300 == 0;
        frame.keyTaken = frame.jumped = i % 500 == 7;
        frame.landed = frame.doorKnock = i % 500 == 40;
        const auto start = Clock::now();
        countAllocations(true);
        audio.update(frame);
        countAllocations(false);
        times[i] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        allocated += takeAllocationCount();
    }
    // The counter itself counts: a vector of our own, made while counting, shows up.
    countAllocations(true);
    std::vector<int> probe(1000, 1);
    countAllocations(false);
    const bool counterWorks = takeAllocationCount() == 1 && probe.back() == 1;

    std::sort(times.begin(), times.end());
    double sum = 0.0;
    for (double t : times)
        sum += t;
    std::printf("Audio open: %.1f ms the first time in the process, %.1f ms again\n", openMilliseconds,
                reopenMs);
    std::printf("Audio update: %d frames, mean %.1f us, median %.1f us, p99 %.1f us, worst %.1f us; "
                "%ld allocations\n",
                frames, sum / frames, times[frames / 2], times[frames * 99 / 100], times.back(),
                counterWorks ? allocated : -1L);
}

// Not a check of speed: prints the figures of the module's work on the game's thread, and checks
// that a frame's work allocates nothing.
TEST(AudioSystem, FrameCostOutsideTheMixer) {
    const Recording r = record({{}, false, "wave", measure});
    ASSERT_TRUE(r.process.exited) << r.process.errors;
    std::printf("%s", r.process.output.c_str());
    EXPECT_NE(r.process.output.find("; 0 allocations"), std::string::npos) << r.process.output;
}

} // namespace
