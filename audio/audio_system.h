#pragma once

#include "audio/audio_frame.h"
#include "audio/audio_settings.h"

#include <glm/vec3.hpp>

#include <iosfwd>
#include <memory>
#include <vector>

// The game's sound: owns the OpenAL device and context, one buffer per sound file and a fixed pool
// of sources. Without a device (or with sound switched off) it says so once and every call does
// nothing, so the game runs the same either way.
//
//   AudioSystem audio;
//   audio.open(audioSettings, options.mute);  // start-up, after reading the settings
//   audio.setTorches(torchPositions);         // once the level is loaded
//   audio.update(frame);                      // every frame, after the frame's rules and camera
//   audio.pause(true / false);                // when the game pauses and resumes
// Set to anything but "0", the sound libraries may write their own messages (ALSA's, OpenAL's) to
// standard error; otherwise they are kept quiet and the game's one line says what happened.
constexpr const char* soundDetailVariable = "PELLIX_SOUND_DETAIL";

class AudioSystem {
public:
    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Opens the default device and loads every sound. When sound is off (`muted`, settings.enabled
    // false, no device) writes one line saying why and returns false. A sound file that is missing
    // or broken gets one line naming it; that sound stays silent and the rest play.
    bool open(const AudioSettings& settings, bool muted);
    // Like open, but on a loopback device that mixes only when renderMix asks (OpenAL Soft's
    // ALC_SOFT_loopback): a test hears each frame's sounds exactly where its frames put them, however
    // loaded the machine. The game keeps the default device.
    bool openLoopback(const AudioSettings& settings, int sampleRate);
    // Loopback only: mixes the next `frames` sample frames, two channels interleaved, into `stereo`.
    // False (and nothing written) on any other device.
    bool renderMix(float* stereo, int frames);
    bool isOpen() const { return mixer != nullptr; }
    // New volumes at once (the Options screen); `silent` mutes everything. Sounds already playing
    // follow at their next start or update.
    void setVolumes(const AudioSettings& settings, bool silent);
    // True when the device renders for headphones through head-related filters.
    bool usesHrtf() const;

    // The level's torch lights, each crackling from its own place. Copies the positions.
    void setTorches(const std::vector<glm::vec3>& positions);

    // Follows the camera, starts the sounds of this frame's events and keeps the loops right for
    // the screen. Allocates nothing and opens nothing.
    void update(const AudioFrame& frame);

    // Holds every playing sound where it is, or lets the held ones go on.
    void pause(bool paused);

    // Stops every sound and lets the device go; the module is off afterwards.
    void close();

    // For checking a recording of the mix (--log_sound): from now on every sound started, every
    // torch out of hearing, walking and standing, holding and resuming, and the close write one
    // line to `log`, stamped with the mix's own clock (seconds of sound the device has made since
    // it opened), so a recording and a game running at any pace can be lined up. Null stops it.
    void logCues(std::ostream* log);

private:
    // 0: the default device; otherwise a loopback device mixing at this rate.
    bool start(const AudioSettings& settings, bool muted, int loopbackRate);

    struct Mixer;
    // Null while sound is off.
    std::unique_ptr<Mixer> mixer;
};
