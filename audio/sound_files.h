#pragma once

#include <cstddef>

// Every sound the game plays, one file each under assets/sounds/. The asset tool writes them from
// this same table, so the two can never disagree about a name or about which sounds loop.
enum class Sound : int {
    TorchCrackle,
    LanternHiss,
    TitleAmbience,
    Tremor,
    Step1,
    Step2,
    Step3,
    Step4,
    Jump,
    Land,
    KeyChime,
    DoorUnlock,
    DoorCreak,
    DoorKnock,
    Heartbeat,
    WonSting,
    LostCollapse,
    Click,
    KeyGlint,
    Count
};

constexpr std::size_t soundCount = static_cast<std::size_t>(Sound::Count);

struct SoundFile {
    const char* path; // relative to the project root, found with the asset search
    bool looped;      // its two ends meet, so it can repeat without a click
};

// Mono 16-bit WAV at soundSampleRate: OpenAL places only mono sources in space.
constexpr int soundSampleRate = 22050;

constexpr SoundFile soundFiles[soundCount] = {
    {"assets/sounds/torch_crackle.wav", true},  {"assets/sounds/lantern_hiss.wav", true},
    {"assets/sounds/title_ambience.wav", true}, {"assets/sounds/tremor.wav", false},
    {"assets/sounds/step_1.wav", false},        {"assets/sounds/step_2.wav", false},
    {"assets/sounds/step_3.wav", false},        {"assets/sounds/step_4.wav", false},
    {"assets/sounds/jump.wav", false},          {"assets/sounds/land.wav", false},
    {"assets/sounds/key_chime.wav", false},     {"assets/sounds/door_unlock.wav", false},
    {"assets/sounds/door_creak.wav", false},    {"assets/sounds/door_knock.wav", false},
    {"assets/sounds/heartbeat.wav", false},     {"assets/sounds/won_sting.wav", false},
    {"assets/sounds/lost_collapse.wav", false}, {"assets/sounds/click.wav", false},
    {"assets/sounds/key_glint.wav", true},
};

constexpr const SoundFile& soundFile(Sound sound) {
    return soundFiles[static_cast<std::size_t>(sound)];
}
