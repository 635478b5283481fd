/*
 * Builds the control texts shown to the player from the present key bindings or gamepad buttons.
 * controlHints takes one of two paths: pad names go in as they come, while key names pass through
 * keyLabel, and the walking keys through walkKeys. Nothing is stored, so the texts must be built
 * again after a binding or an option changes.
 */
#include "app/control_hints_text.h"

#include <cctype>

namespace {

std::string upper(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// The four walking keys: "WASD" when each is one letter, else "Up/Left/Down/Right".
std::string walkKeys(const ActionMap& actions) {
    // This order makes the default keys spell WASD.
    const Action walk[] = {Action::MoveForward, Action::MoveLeft, Action::MoveBack, Action::MoveRight};
    std::string joined, letters;
    bool allLetters = true;
    for (const Action action : walk) {
        const std::string label = keyLabel(actions.keyOf(action));
        // One label that is not a single letter switches the whole text to the joined form: W, A,
        // S and Space give "W/A/S/Space". An unnamed key's "?" does so too.
        allLetters = allLetters && label.size() == 1 && std::isalpha(static_cast<unsigned char>(label[0]));
        letters += label;
        joined += (joined.empty() ? "" : "/") + label;
    }
    return allLetters ? letters : joined;
}

} // namespace

std::string keyLabel(int key) {
    std::string name = keyNameOf(key);
    if (name.empty()) {
        return "?";
    }
    // Starts at 1 to keep the first letter's case. A letter is lowered only after another letter,
    // and '_' has become a space by the time the next character looks back, so LEFT_SHIFT would
    // read "Left Shift".
    for (std::size_t i = 1; i < name.size(); ++i) {
        const bool afterLetter = std::isalpha(static_cast<unsigned char>(name[i - 1])) != 0;
        name[i] = name[i] == '_'
                      ? ' '
                      : static_cast<char>(afterLetter ? std::tolower(static_cast<unsigned char>(name[i]))
                                                      : name[i]);
    }
    return name;
}

ControlHints controlHints(const ActionMap& actions, const GamepadSettings& pad, bool fromPad,
                          bool escapePauses) {
    ControlHints hints;
    if (fromPad) {
        const std::string interact = gamepadButtonName(pad.interact);
        const std::string map = gamepadButtonName(pad.map);
        const std::string fullMap = gamepadButtonName(pad.fullMap);
        const std::string pause = gamepadButtonName(pad.pause);
        hints.titleKeys = "left stick walk - right stick look - " + interact + " pick up - " + map +
                          " map - " + fullMap + " full map - " + pause + " pause";
        hints.runKeys = "left stick walks - " + interact + " picks up - " + map + " map - " + fullMap +
                        " full map - " + pause + " pause";
        hints.keyPrompt = "PRESS " + interact + " TO COLLECT KEY";
        hints.escapePrompt = "PRESS " + interact + " TO ESCAPE THE CAVE";
        return hints;
    }
    const std::string walk = walkKeys(actions);
    const std::string interact = keyLabel(actions.keyOf(Action::Interact));
    const std::string map = keyLabel(actions.keyOf(Action::ToggleMap));
    const std::string fullMap = keyLabel(actions.keyOf(Action::ShowFullMap));
    const std::string pause = keyLabel(actions.keyOf(Action::Pause));
    const std::string maps = map + " map - " + fullMap + " full map - ";
    // Escape quits from anywhere unless the player's Options make it pause a run: the line says which.
    hints.titleKeys = walk + " walk - mouse look - " + interact + " pick up - " + maps + pause +
                      (escapePauses ? "/Escape pause" : " pause - Escape quits");
    // The default walk goes without saying in the run; a moved one is named.
    hints.runKeys =
        (walk == "WASD" ? "" : walk + " walk - ") + interact + " picks up - " + maps + pause + " pause";
    // The prompts are in capitals but keyLabel is not, so "Space" becomes "PRESS SPACE TO COLLECT
    // KEY".
    hints.keyPrompt = "PRESS " + upper(interact) + " TO COLLECT KEY";
    hints.escapePrompt = "PRESS " + upper(interact) + " TO ESCAPE THE CAVE";
    return hints;
}
