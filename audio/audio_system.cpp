#include "audio/audio_system.h"

#include "audio/audio_rules.h"
#include "audio/sound_files.h"
#include "audio/sound_loader.h"
#include "framework/asset_locator.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <glm/geometric.hpp>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string_view>

namespace {

// Sources of the pool. Torches near the player each get one; one-shots take turns on the rest.
constexpr std::size_t torchVoiceCount = 8;
constexpr std::size_t effectVoiceCount = 12;
constexpr std::size_t loopVoiceCount = 2; // the lantern and the title's cave
constexpr std::size_t voiceCount = torchVoiceCount + effectVoiceCount + loopVoiceCount;

// A torch sounds full within this distance and fades to nothing at torchHearingDistance.
constexpr float torchNearDistance = 2.0f;

// Where one-shots of the player's body come from, relative to the ears.
const glm::vec3 feet(0.0f, -1.6f, 0.0f);
constexpr float footSpread = 0.18f; // left and right of the body's centre

struct Scheduled {
    Sound sound = Sound::Count;
    float delay = 0.0f;
    float gain = 1.0f;
};

// "assets/sounds/key_chime.wav" gives "key_chime".
std::string_view soundName(Sound sound) {
    std::string_view name = soundFile(sound).path;
    name.remove_prefix(name.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// ALSA's error handler, as its header declares it (we do not build against ALSA: OpenAL loads it).
extern "C" {
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
}

// Without a sound card ALSA writes eight lines of its search for one and OpenAL one of its own, all
// before our "Sound is off" line. Both stay quiet unless the player asks for their detail; an
// ALSOFT_LOGLEVEL the player set is left as it is.
void quietSoundLibraries() {
    static bool done = false;
    const char* detail = std::getenv(soundDetailVariable);
    if (done || (detail != nullptr && *detail != '\0' && std::string_view(detail) != "0")) {
        return;
    }
    done = true;
    // OpenAL reads its log level when it first starts, which is at the first device we open.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // ALSA's handler is process-wide: set in the library OpenAL will load, it holds for OpenAL too.
    // The library stays loaded, so the handler is never lost.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) {
        return; // no ALSA, no ALSA lines
    }
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        setHandler(ignoreAlsaError);
    }
}

} // namespace

struct AudioSystem::Mixer {
    ~Mixer() {
        if (context != nullptr) {
            alcMakeContextCurrent(context);
            alDeleteSources(static_cast<ALsizei>(sourceCount), sources.data());
            for (ALuint buffer : buffers) {
                if (buffer != 0) {
                    alDeleteBuffers(1, &buffer);
                }
            }
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr) {
            alcCloseDevice(device);
        }
    }

    void loadSounds();
    void createSources();
    void stopAll();
    void enterScreen(AudioScreen screen);
    void hold(bool held);
    void updateTorches(const glm::vec3& listener);
    void playEffect(Sound sound, float gain, float pitch = 1.0f, const glm::vec3& offset = glm::vec3(0.0f));
    void startLoop(ALuint source, Sound sound, float gain);
    void playing(const AudioFrame& frame);
    double mixSeconds() const;
    void note(std::string_view what, int torch = -1) const;
    float random(float low, float high) {
        return low + (high - low) * std::uniform_real_distribution<float>(0.0f, 1.0f)(randomness);
    }

    // The device outlives the context, the context the buffers and sources.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::array<ALuint, soundCount> buffers{};
    std::array<float, soundCount> seconds{};
    std::array<ALuint, voiceCount> sources{};
    std::size_t sourceCount = 0;
    // The pool as far as OpenAL gave sources; the lantern and cave loops first, then torches, effects.
    std::size_t torchVoices = 0;
    std::size_t effectVoices = 0;
    ALuint lanternSource = 0;
    ALuint caveSource = 0;
    std::array<int, torchVoiceCount> voiceTorch{}; // the torch each torch source plays, -1 for none
    std::size_t nextEffect = 0;

    float effects = 1.0f; // group gains from the settings
    float ambience = 1.0f;

    std::vector<glm::vec3> torches;
    std::vector<float> torchPhase;

    // The last screen other than Paused: coming back to it from a pause resumes where it was.
    AudioScreen screen = AudioScreen::Title;
    bool started = false;
    bool pausedByGame = false; // pause(true)
    bool pauseScreen = false;  // the frame's screen is Paused
    bool held = false;
    std::array<ALuint, voiceCount> heldSources{};
    std::size_t heldCount = 0;
    float clock = 0.0f;
    float previousBob = 0.0f;
    bool leftFoot = true;
    float heartbeatTimer = 0.0f;
    std::array<Scheduled, 4> scheduled{};
    std::minstd_rand randomness{20261214U};
    bool hrtf = false;

    LPALCRENDERSAMPLESSOFT renderSamples = nullptr; // set on a loopback device only

    // --log_sound: the lines and what they are stamped with.
    std::ostream* log = nullptr;
    LPALCGETINTEGER64VSOFT deviceClock = nullptr; // where the device keeps a clock of its mix
    std::chrono::steady_clock::time_point mixStarted;
    float playTime = 0.0f;
    glm::vec3 ears{0.0f};
    bool walking = false;
};

double AudioSystem::Mixer::mixSeconds() const {
    // The device's count of the samples it has mixed is the position in a recording of the mix,
    // however far its thread runs behind the wall clock; the wall clock is the fallback.
    if (deviceClock != nullptr) {
        ALCint64SOFT nanoseconds = 0;
        deviceClock(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
        return static_cast<double>(nanoseconds) * 1e-9;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mixStarted).count();
}

void AudioSystem::Mixer::note(std::string_view what, int torch) const {
    if (log == nullptr) {
        return;
    }
    char line[200];
    int length = std::snprintf(
        line, sizeof line, "Sound: mix %.3f s, play %.3f s, at (%.2f, %.2f, %.2f): %.*s", mixSeconds(),
        static_cast<double>(playTime), static_cast<double>(ears.x), static_cast<double>(ears.y),
        static_cast<double>(ears.z), static_cast<int>(what.size()), what.data());
    if (torch >= 0 && length > 0 && static_cast<std::size_t>(length) < sizeof line) {
        std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), " %d", torch);
    }
    *log << line << std::endl;
}

void AudioSystem::Mixer::loadSounds() {
    SoundSamples sound;
    std::string reason;
    std::size_t budget = soundSampleBudget;
    for (std::size_t i = 0; i < soundCount; ++i) {
        const char* path = soundFiles[i].path;
        std::string ambiguity;
        const std::string located = locateAsset(path, ambiguity);
        if (!ambiguity.empty()) {
            // Found twice: the game goes on without it, the lines say which files to remove.
            std::cout << ambiguity << " (that sound stays silent)" << std::endl;
            continue;
        }
        if (located.empty()) {
            // A folder or a pipe where the file should be is what stands there, not "not found".
            const std::string problem = nonFileProblem(path);
            if (problem.empty()) {
                std::cout << "Sound file not found: " << path << " (that sound stays silent)" << std::endl;
            } else {
                std::cout << "Sound file '" << path << "' cannot be used: " << problem
                          << " (that sound stays silent)" << std::endl;
            }
            continue;
        }
        if (!readSoundSamples(located, sound, reason, budget)) {
            std::cout << "Sound file '" << located << "' cannot be used: " << reason
                      << " (that sound stays silent)" << std::endl;
            continue;
        }
        alGenBuffers(1, &buffers[i]);
        alBufferData(buffers[i], AL_FORMAT_MONO16, sound.samples.data(),
                     static_cast<ALsizei>(sound.samples.size() * sizeof(short)), sound.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            std::cout << "Sound file '" << located << "' cannot be used: the mixer refused its samples"
                      << " (that sound stays silent)" << std::endl;
            alDeleteBuffers(1, &buffers[i]);
            buffers[i] = 0;
            continue;
        }
        budget -= sound.samples.size();
        seconds[i] = static_cast<float>(sound.samples.size()) / static_cast<float>(sound.sampleRate);
    }
}

void AudioSystem::Mixer::createSources() {
    // Never more than the device offers: take sources one by one until it says no.
    for (sourceCount = 0; sourceCount < voiceCount; ++sourceCount) {
        alGenSources(1, &sources[sourceCount]);
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
    }
    std::size_t next = 0;
    lanternSource = next < sourceCount ? sources[next++] : 0;
    caveSource = next < sourceCount ? sources[next++] : 0;
    torchVoices = std::min(torchVoiceCount, (sourceCount - next) / 2);
    effectVoices = sourceCount - next - torchVoices;
    voiceTorch.fill(-1);
    for (std::size_t i = 0; i < sourceCount; ++i) {
        alSourcef(sources[i], AL_REFERENCE_DISTANCE, torchNearDistance);
        alSourcef(sources[i], AL_MAX_DISTANCE, torchHearingDistance);
    }
    // The cave of the title surrounds the listener; the lantern hangs at the hand in the world.
    if (caveSource != 0) {
        alSourcei(caveSource, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(caveSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    for (std::size_t i = 0; i < torchVoices; ++i) {
        const ALuint source = sources[loopVoiceCount + i];
        alSourcei(source, AL_BUFFER,
                  static_cast<ALint>(buffers[static_cast<std::size_t>(Sound::TorchCrackle)]));
        alSourcei(source, AL_LOOPING, AL_TRUE);
    }
}

void AudioSystem::Mixer::stopAll() {
    alSourceStopv(static_cast<ALsizei>(sourceCount), sources.data());
    voiceTorch.fill(-1);
    for (Scheduled& s : scheduled) {
        s.sound = Sound::Count;
    }
    heldCount = 0;
}

void AudioSystem::Mixer::startLoop(ALuint source, Sound sound, float gain) {
    const ALuint buffer = buffers[static_cast<std::size_t>(sound)];
    if (source == 0 || buffer == 0) {
        return;
    }
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSourcef(source, AL_GAIN, gain);
    alSourcePlay(source);
    note(soundName(sound));
}

void AudioSystem::Mixer::playEffect(Sound sound, float gain, float pitch, const glm::vec3& offset) {
    const ALuint buffer = buffers[static_cast<std::size_t>(sound)];
    if (buffer == 0 || effectVoices == 0) {
        return;
    }
    // Round robin: with a dozen sources the one taken is long finished, or the oldest sound playing.
    const ALuint source = sources[loopVoiceCount + torchVoices + nextEffect];
    nextEffect = (nextEffect + 1) % effectVoices;
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, offset.x, offset.y, offset.z);
    alSourcef(source, AL_GAIN, gain * effects);
    alSourcef(source, AL_PITCH, pitch);
    alSourcePlay(source);
    note(soundName(sound));
}

void AudioSystem::Mixer::enterScreen(AudioScreen next) {
    // Pausing holds what plays (see hold); only a new screen changes the sounds.
    if (next == AudioScreen::Paused || (started && next == screen)) {
        return;
    }
    started = true;
    screen = next;
    // The new screen's sounds start from scratch; update holds them again when the game is paused.
    hold(false);
    switch (next) {
    case AudioScreen::Title:
        stopAll();
        // Low: the cave heard from the title, drips and distant wind.
        startLoop(caveSource, Sound::TitleAmbience, 0.5f * ambience);
        break;
    case AudioScreen::Playing:
        stopAll();
        startLoop(lanternSource, Sound::LanternHiss, 0.5f * ambience);
        heartbeatTimer = 0.0f;
        walking = false;
        break;
    case AudioScreen::Won:
        // The door's sounds go on; the cave falls quiet behind the player.
        alSourceStop(lanternSource);
        for (std::size_t i = 0; i < torchVoices; ++i) {
            alSourceStop(sources[loopVoiceCount + i]);
        }
        voiceTorch.fill(-1);
        scheduled[0] = {Sound::WonSting, 0.8f, 1.0f};
        break;
    case AudioScreen::Lost:
        // The collapse, then nothing.
        stopAll();
        playEffect(Sound::LostCollapse, 1.0f);
        break;
    case AudioScreen::Paused:
        break;
    }
}

void AudioSystem::Mixer::updateTorches(const glm::vec3& listener) {
    std::array<std::size_t, torchVoiceCount> chosen{};
    const std::size_t count = chooseAudibleTorches(listener, torches.data(), torches.size(),
                                                   torchHearingDistance, chosen.data(), torchVoices);
    const auto isChosen = [&](int torch) {
        return std::find(chosen.begin(), chosen.begin() + count, static_cast<std::size_t>(torch)) !=
               chosen.begin() + count;
    };
    // Torches out of hearing give their sources back...
    for (std::size_t v = 0; v < torchVoices; ++v) {
        if (voiceTorch[v] >= 0 && !isChosen(voiceTorch[v])) {
            alSourceStop(sources[loopVoiceCount + v]);
            note("out of hearing: torch", voiceTorch[v]);
            voiceTorch[v] = -1;
        }
    }
    // ...and the ones that came within hearing take them, picking up the crackle where it would be.
    const float length = seconds[static_cast<std::size_t>(Sound::TorchCrackle)];
    for (std::size_t c = 0; c < count; ++c) {
        const int torch = static_cast<int>(chosen[c]);
        if (std::find(voiceTorch.begin(), voiceTorch.begin() + torchVoices, torch) !=
            voiceTorch.begin() + torchVoices) {
            continue;
        }
        const auto free = std::find(voiceTorch.begin(), voiceTorch.begin() + torchVoices, -1);
        const std::size_t v = static_cast<std::size_t>(free - voiceTorch.begin());
        const ALuint source = sources[loopVoiceCount + v];
        const glm::vec3& at = torches[chosen[c]];
        voiceTorch[v] = torch;
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, at.x, at.y, at.z);
        alSourcef(source, AL_GAIN, ambience);
        if (length > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, std::fmod(torchPhase[chosen[c]] + clock, length));
        }
        alSourcePlay(source);
        note("torch_crackle: torch", torch);
    }
}

void AudioSystem::Mixer::playing(const AudioFrame& frame) {
    updateTorches(frame.listenerPosition);
    if (lanternSource != 0) {
        alSource3f(lanternSource, AL_POSITION, frame.lanternPosition.x, frame.lanternPosition.y,
                   frame.lanternPosition.z);
    }
    if (frame.tremorStarted) {
        playEffect(Sound::Tremor, tremorGain(frame.timeLeft, frame.timeLimit));
    }
    if ((frame.moving && frame.onGround) != walking) {
        walking = !walking;
        note(walking ? "walking" : "standing");
    }
    if (footstepFalls(previousBob, frame.bobPhase, frame.moving, frame.onGround)) {
        // Left and right alternate, each foot with two recordings, and no two steps quite alike.
        const Sound step = leftFoot ? (random(0.0f, 1.0f) < 0.5f ? Sound::Step1 : Sound::Step3)
                                    : (random(0.0f, 1.0f) < 0.5f ? Sound::Step2 : Sound::Step4);
        const glm::vec3 side(leftFoot ? -footSpread : footSpread, 0.0f, 0.0f);
        playEffect(step, random(0.7f, 0.9f), random(0.92f, 1.08f), feet + side);
        leftFoot = !leftFoot;
    }
    previousBob = frame.bobPhase;
    if (frame.jumped) {
        playEffect(Sound::Jump, 0.8f, random(0.96f, 1.04f), feet);
    }
    if (frame.landed) {
        playEffect(Sound::Land, 0.9f, random(0.95f, 1.05f), feet);
    }
    if (frame.keyTaken) {
        playEffect(Sound::KeyChime, 0.9f, 1.0f, glm::vec3(0.0f, -0.3f, -0.6f));
    }
    if (frame.doorKnock) {
        playEffect(Sound::DoorKnock, 1.0f, 1.0f, glm::vec3(0.0f, -0.5f, -1.0f));
    }
    if (frame.doorOpened) {
        playEffect(Sound::DoorUnlock, 1.0f, 1.0f, glm::vec3(0.0f, -0.5f, -1.0f));
        scheduled[1] = {Sound::DoorCreak, 0.55f, 1.0f};
    }
    // The last seconds: the beat comes faster as the time runs out.
    const float interval = heartbeatInterval(frame.timeLeft);
    if (interval > 0.0f) {
        heartbeatTimer -= frame.dt;
        if (heartbeatTimer <= 0.0f) {
            // A racing heart beats shorter too, so its lub-dub never runs into the next.
            playEffect(Sound::Heartbeat, 1.0f, 1.0f + 0.6f * (1.0f - interval) / 0.6f);
            heartbeatTimer = interval;
        }
    }
}

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() = default;

bool AudioSystem::open(const AudioSettings& settings, bool muted) {
    return start(settings, muted, 0);
}

bool AudioSystem::openLoopback(const AudioSettings& settings, int sampleRate) {
    return start(settings, false, sampleRate);
}

bool AudioSystem::renderMix(float* stereo, int frames) {
    if (!mixer || mixer->renderSamples == nullptr || frames < 0) {
        return false;
    }
    mixer->renderSamples(mixer->device, stereo, frames);
    return true;
}

namespace {

// A loopback device and the attributes that make it mix two float channels at `rate`; null when
// the library has no loopback or not that format.
ALCdevice* openLoopbackDevice(int rate, std::array<ALCint, 9>& attributes, LPALCRENDERSAMPLESSOFT& render) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        return nullptr;
    }
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    const auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCdevice* device = open != nullptr ? open(nullptr) : nullptr;
    if (device == nullptr) {
        return nullptr;
    }
    if (supported == nullptr || render == nullptr ||
        supported(device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        alcCloseDevice(device);
        return nullptr;
    }
    attributes = {ALC_FORMAT_CHANNELS_SOFT,
                  ALC_STEREO_SOFT,
                  ALC_FORMAT_TYPE_SOFT,
                  ALC_FLOAT_SOFT,
                  ALC_FREQUENCY,
                  rate,
                  0,
                  0,
                  0};
    return device;
}

} // namespace

bool AudioSystem::start(const AudioSettings& settings, bool muted, int loopbackRate) {
    mixer.reset();
    if (muted) {
        std::cout << "Sound is off: --mute was given." << std::endl;
        return false;
    }
    if (!settings.enabled) {
        std::cout << "Sound is off: enabled = false in " << audioSettingsFile << "." << std::endl;
        return false;
    }
    quietSoundLibraries();
    auto opened = std::make_unique<Mixer>();
    std::array<ALCint, 9> attributes{};
    if (loopbackRate > 0) {
        opened->device = openLoopbackDevice(loopbackRate, attributes, opened->renderSamples);
    } else {
        opened->device = alcOpenDevice(nullptr);
    }
    if (opened->device == nullptr) {
        std::cout << "Sound is off: no sound device could be opened." << std::endl;
        return false;
    }
    // Head-related filters where the device has them: the torches then sound from above and behind.
    ALCint* hrtfRequest = std::find(attributes.begin(), attributes.end(), 0); // the list's end
    if (alcIsExtensionPresent(opened->device, "ALC_SOFT_HRTF")) {
        hrtfRequest[0] = ALC_HRTF_SOFT;
        hrtfRequest[1] = ALC_TRUE;
    }
    opened->context = alcCreateContext(opened->device, attributes.data());
    if (opened->context == nullptr || !alcMakeContextCurrent(opened->context)) {
        std::cout << "Sound is off: the sound device would not mix for us." << std::endl;
        return false;
    }
    ALCint hrtf = 0;
    if (hrtfRequest[0] != 0) {
        alcGetIntegerv(opened->device, ALC_HRTF_SOFT, 1, &hrtf);
    }
    opened->hrtf = hrtf != 0;
    opened->mixStarted = std::chrono::steady_clock::now();
    if (alcIsExtensionPresent(opened->device, "ALC_SOFT_device_clock")) {
        opened->deviceClock = reinterpret_cast<LPALCGETINTEGER64VSOFT>(
            alcGetProcAddress(opened->device, "alcGetInteger64vSOFT"));
    }
    // Linear fall-off reaches silence at the hearing distance, so pausing a source there is unheard.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    opened->effects = groupGain(settings, SoundGroup::Effects);
    opened->ambience = groupGain(settings, SoundGroup::Ambience);
    opened->loadSounds();
    opened->createSources();
    mixer = std::move(opened);
    return true;
}

void AudioSystem::setVolumes(const AudioSettings& settings, bool silent) {
    if (!mixer) {
        return;
    }
    mixer->effects = groupGain(settings, SoundGroup::Effects);
    mixer->ambience = groupGain(settings, SoundGroup::Ambience);
    alListenerf(AL_GAIN, silent ? 0.0f : 1.0f);
}

bool AudioSystem::usesHrtf() const {
    return mixer && mixer->hrtf;
}

void AudioSystem::setTorches(const std::vector<glm::vec3>& positions) {
    if (!mixer) {
        return;
    }
    mixer->torches = positions;
    mixer->torchPhase.resize(positions.size());
    const float length = mixer->seconds[static_cast<std::size_t>(Sound::TorchCrackle)];
    for (float& phase : mixer->torchPhase) {
        phase = mixer->random(0.0f, length);
    }
    // Sources of torches that no longer exist are handed back on the next update.
    for (std::size_t v = 0; v < mixer->torchVoices; ++v) {
        alSourceStop(mixer->sources[loopVoiceCount + v]);
    }
    mixer->voiceTorch.fill(-1);
}

void AudioSystem::update(const AudioFrame& frame) {
    if (!mixer) {
        return;
    }
    Mixer& m = *mixer;
    m.playTime = frame.timeLimit - frame.timeLeft;
    m.ears = frame.listenerPosition;
    m.enterScreen(frame.screen);
    m.pauseScreen = frame.screen == AudioScreen::Paused;
    m.hold(m.pausedByGame || m.pauseScreen);
    if (m.held) {
        return;
    }
    m.clock += frame.dt;

    const glm::vec3 front = glm::normalize(frame.listenerFront);
    const glm::vec3 up = glm::normalize(frame.listenerUp);
    const ALfloat orientation[6] = {front.x, front.y, front.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, frame.listenerPosition.x, frame.listenerPosition.y, frame.listenerPosition.z);
    alListenerfv(AL_ORIENTATION, orientation);

    if (frame.screen == AudioScreen::Playing) {
        m.playing(frame);
    }
    if (frame.buttonClicked) {
        m.playEffect(Sound::Click, 0.8f);
    }
    for (Scheduled& s : m.scheduled) {
        if (s.sound != Sound::Count && (s.delay -= frame.dt) <= 0.0f) {
            m.playEffect(s.sound, s.gain);
            s.sound = Sound::Count;
        }
    }
}

void AudioSystem::pause(bool paused) {
    if (mixer) {
        mixer->pausedByGame = paused;
        mixer->hold(paused || mixer->pauseScreen);
    }
}

void AudioSystem::Mixer::hold(bool hold) {
    if (held == hold) {
        return;
    }
    held = hold;
    if (hold) {
        // Hold only what plays now, so resuming does not wake finished one-shots.
        heldCount = 0;
        for (std::size_t i = 0; i < sourceCount; ++i) {
            ALint state = 0;
            alGetSourcei(sources[i], AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) {
                heldSources[heldCount++] = sources[i];
            }
        }
        alSourcePausev(static_cast<ALsizei>(heldCount), heldSources.data());
        note("held");
    } else {
        alSourcePlayv(static_cast<ALsizei>(heldCount), heldSources.data());
        heldCount = 0;
        note("resumed");
    }
}

void AudioSystem::close() {
    if (mixer) {
        mixer->note("closed");
    }
    mixer.reset();
}

void AudioSystem::logCues(std::ostream* log) {
    if (mixer) {
        mixer->log = log;
    }
}
