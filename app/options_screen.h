#pragma once

#include "app/gamepad.h"
#include "app/key_bindings.h"
#include "app/player_settings.h"
#include "render/quality.h"

#include <array>
#include <cstddef>
#include <string>

// How much the camera shakes in a tremor and how much the lantern arm sways with the walk.
enum class ShakeLevel { Full, Half, Off };
const char* shakeLevelName(ShakeLevel level);
bool parseShakeLevel(const std::string& text, ShakeLevel& level);
float shakeScale(ShakeLevel level);

// Everything the Options screen shows and changes.
struct OptionValues {
    Quality quality = Quality::Auto;
    float renderScale = 0.5f;
    float sensitivity = 0.1f;
    bool invertY = false;
    float fov = 60.0f;
    KeyBindings keys = defaultKeyBindings();
    ShakeLevel shake = ShakeLevel::Full;
    float masterVolume = 1.0f;
    float effectsVolume = 1.0f;
    float ambienceVolume = 1.0f;
    bool mute = false;
    bool escapePauses = false; // Escape in a run: pause instead of quitting the game
};

// One setting the player changed: where it is kept and its new value as the file writes it.
struct OptionChange {
    SettingsFile file = SettingsFile::Window;
    const char* section = "";
    const char* key = "";
    std::string value;
};

// The Options screen without the window: rows of settings, one of them chosen. Up and down choose,
// left and right (or a click) change the value, Enter on a key row waits for the new key, Escape or
// B goes back. Every change is handed out once through takeChange, to apply and keep.
class OptionsScreen {
public:
    static constexpr std::size_t rowCount = 12 + std::size(boundActions);

    void open(const OptionValues& values);
    void close() { shown = false; }
    bool isOpen() const { return shown; }
    const OptionValues& values() const { return current; }

    // A key as the window system names it (before any binding). True when the screen used it.
    bool key(int key, int action);
    void move(MenuMove move);
    // A click on row `row` (from rowAt): chooses it and changes it as a step to the right would.
    void click(std::size_t row);

    // The row's text as shown: "Render scale   0.50"; kept between changes, so drawing costs nothing.
    const std::string& rowText(std::size_t row) const { return texts[row]; }
    std::size_t chosen() const { return chosenRow; }
    bool waitingForKey() const { return awaitingKey; }
    // A line for the player under the rows (a refused key, how to go back), "" for none.
    const std::string& message() const { return note; }

    bool takeChange(OptionChange& change);

private:
    void step(int direction);
    std::string makeRowText(std::size_t row) const;
    void refreshTexts();
    void changed(SettingsFile file, const char* section, const char* key, const std::string& value);

    bool shown = false;
    OptionValues current;
    std::size_t chosenRow = 0;
    bool awaitingKey = false;
    std::string note;
    // The Escape that closed the screen: its release must not reach the game (it would quit).
    bool swallowEscapeRelease = false;
    std::array<std::string, rowCount> texts;
    std::array<OptionChange, 8> pending{};
    std::size_t pendingCount = 0;
};
