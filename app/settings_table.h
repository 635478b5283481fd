#pragma once

#include "app/gamepad.h"
#include "app/key_bindings.h"
#include "app/player_settings.h"
#include "app/settings.h"

#include <INIReader.h>

#include <cstddef>
#include <iosfwd>
#include <string>

// Every setting the game reads, in the records the rest of the game takes them in.
struct GameSettings {
    WindowSettings window;
    CameraSettings camera;
    RendererSettings renderer;
    AudioSettings audio;
    KeyBindings keys = defaultKeyBindings();
    GamepadSettings gamepad;
    bool escapePauses = false; // Escape in a run: pause instead of quitting the game
};

// How a value is written in its file.
enum class SettingType {
    Flag,      // true / false (yes, on, 1 / no, off, 0)
    Whole,     // an integer as strtol reads it
    Real,      // a number as strtod reads it
    Words,     // text as written
    Choice,    // one of a row's names
    Key,       // a GLFW key name
    PadButton, // a GLFW gamepad button name
};

// What its row on the Options screen does; Hidden rows are not on it.
enum class OptionKind {
    Hidden,
    Toggle,     // any step flips it
    Steps,      // a number stepped within the Options' bounds, or through a list of choices
    Cycle,      // the next or previous name
    Key,        // Enter waits for the new key
    WindowMode, // full screen or windowed, kept only when confirmed
    WindowSize, // the window size presets (width and height together), kept only when confirmed
};

// When a changed value shows in the game. NextStart is said beside the value on the Options screen.
enum class Takes { AtOnce, NextStart };

// The values a number may take in its file; a value outside gets one line and the default.
struct SettingRange {
    double low;
    double high;
    bool lowOpen = false;  // low itself is outside
    bool highOpen = false; // high itself is outside
};

// One setting: where it is kept, what it holds, how --help and the Options screen show it. Adding
// a setting is adding a row to the table in settings_table.cpp (and a field to GameSettings for the
// code that uses it); the reader, --help, the Options screen and the player's files follow.
struct SettingRow {
    SettingsFile file;
    const char* section;
    const char* key; // for Key rows: nullptr, the key is boundActions[action].settingsKey
    SettingType type;
    // The value in the record, as a number (a flag is 0 or 1, a choice the value of its name).
    double (*get)(const GameSettings&);
    void (*set)(GameSettings&, double);
    std::string* (*words)(GameSettings&); // Words rows only
    // Numbers: the range the file may hold (nullptr: any finite single-precision number), and the
    // words the error line uses for a value outside it.
    const SettingRange* range;
    const char* rule;
    // Choices: the names as written and the value each stands for.
    const char* const* names;
    const double* values;
    std::size_t count;
    const char* const* shownNames; // as the Options screen shows them; nullptr: as written
    const char* help;              // --help's description; for Key rows the action's meaning
    // Options: its label ("" for none), what the row does and how the value is shown there.
    const char* label;
    OptionKind kind;
    Takes takes;
    const struct OptionSteps* steps;
    int action; // Key rows: the index in boundActions; -1 otherwise
};

// How a number steps on the Options screen and how it is shown and kept there.
struct OptionSteps {
    double step; // 0: through `choices`
    double low;  // the Options' bounds
    double high;
    bool geometric; // each step multiplies by (1 + step)
    const int* choices;
    std::size_t choiceCount;
    const char* shownFormat; // printf format of the value shown, after multiplying by shownScale
    double shownScale;
    const char* zeroText;   // shown for 0 ("off"), or nullptr
    const char* unit;       // after the value ("" for none)
    const char* keptFormat; // printf format the file keeps it in
};

const SettingRow* settingRowsBegin();
const SettingRow* settingRowsEnd();
struct SettingRows {
    const SettingRow* begin() const { return settingRowsBegin(); }
    const SettingRow* end() const { return settingRowsEnd(); }
};
inline SettingRows settingRows() {
    return {};
}

// The row of a file's section and key, or nullptr.
const SettingRow* findSettingRow(const char* section, const char* key);
const char* settingKey(const SettingRow& row);
// The shipped file a row is kept in ("assets/settings/camera_front.ini").
const char* settingsFilePath(SettingsFile file);

// The value as its file writes it ("0.25", "true", "SPACE", "half").
std::string settingText(const SettingRow& row, const GameSettings& settings);
// The same as --help and the error lines show it: numbers in their shortest form ("0.1").
std::string settingDefaultText(const SettingRow& row, const GameSettings& settings);

// Reads every row of `file` from `reader` into `settings`. A value that does not convert keeps
// what `settings` held, silently; one that converts but is outside its range, or a name that is
// none of a row's, gets one line on `report`:
// "ERROR: <path>: <key> = <value> <rule>. Using the default <default> instead."
void readSettingsFile(SettingsFile file, const INIReader& reader, const std::string& path,
                      std::ostream& report, GameSettings& settings);

// The one line for a value that converts but is not used: "ERROR: <path>: <key> = <value> <why>.
// Using the default <fallback> instead."
void reportUnusableSetting(std::ostream& report, const std::string& path, const char* key,
                           const std::string& written, const std::string& why, const std::string& fallback);

// --help's part on the settings files: every row with its default and meaning, file by file.
std::string settingsHelp();
