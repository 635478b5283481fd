#pragma once

// What the player chose for sound (assets/settings/audio_standard.ini, section [audio]). A plain
// record of its own, so the sound module reads it without depending on the application.
// Always this file; the command line cannot choose another.
constexpr const char* audioSettingsFile = "assets/settings/audio_standard.ini";

struct AudioSettings {
    bool enabled = true;
    // Each a gain from 0 (silent) to 1; effects and ambience are scaled by the master volume.
    float masterVolume = 1.0f;
    float effectsVolume = 1.0f;
    float ambienceVolume = 1.0f;
    // Silent with the device open, so the Options screen can bring the sound back at once.
    bool mute = false;
};
