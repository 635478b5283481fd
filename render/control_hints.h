#pragma once

#include <string>

// The texts that name the player's keys: the title's keys line, the run's first hint and the prompts.
// The app writes them from the current bindings (or the pad's buttons); the defaults are the texts of
// the default keys.
struct ControlHints {
    ControlHints();

    std::string titleKeys; // titleKeysLine with the default keys
    std::string runKeys;   // runHintKeys with the default keys
    std::string keyPrompt;
    std::string escapePrompt;
};
