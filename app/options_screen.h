#pragma once

#include "app/gamepad.h"
#include "app/key_bindings.h"
#include "app/player_settings.h"
#include "app/settings_table.h"
#include "render/quality.h"
#include "render/ui_layout.h"

#include <cstddef>
#include <string>
#include <vector>

// The window's shape: full screen or a window of a size (kept for when it is windowed again).
struct WindowShape {
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    bool operator==(const WindowShape& other) const {
        return fullscreen == other.fullscreen && width == other.width && height == other.height;
    }
    bool operator!=(const WindowShape& other) const { return !(*this == other); }
};

// The window sizes the Options screen offers, smallest first.
struct WindowPreset {
    int width;
    int height;
};
inline constexpr WindowPreset windowPresets[] = {{640, 360},  {800, 450},   {960, 540},   {1280, 720},
                                                 {1600, 900}, {1920, 1080}, {2560, 1440}, {2600, 1600}};
// The preset one step up (direction > 0) or down from a window of width x height that fits a screen
// area of screenWidth x screenHeight (0: no limit); the size itself when there is none that way.
WindowPreset nextWindowPreset(int width, int height, int direction, int screenWidth, int screenHeight);

// A window change waits for the player's word: kept with Keep, put back by Revert, Escape, or when
// `seconds` of real time pass without an answer. Times are the wall clock's seconds.
class WindowConfirm {
public:
    static constexpr double seconds = 10.0;

    void start(double now, const WindowShape& before);
    void stop() { running = false; }
    bool active() const { return running; }
    const WindowShape& previous() const { return before; }
    // Whole seconds left as the prompt counts them: 10 at the start, 1 in the last second, 0 when due.
    int secondsLeft(double now) const;
    bool expired(double now) const;

private:
    bool running = false;
    double startedAt = 0.0;
    WindowShape before;
};

// The rows, in the order they are shown: the settings table's rows that have a label, then Back.
std::size_t optionRowCount();
// The row's setting; nullptr for Back.
const SettingRow* optionRowSetting(std::size_t row);
// The row of a setting on the screen; optionRowCount() when it has none.
std::size_t optionRowOf(const char* section, const char* key);
// Rows by name, for the code and tests that go to one.
extern const std::size_t QualityRow, RenderScaleRow, TargetFpsRow, BrightnessRow, FullscreenRow,
    WindowSizeRow, VsyncRow, FrameCapRow, SensitivityRow, InvertYRow, FovRow, FirstKeyRow, MasterRow,
    EffectsRow, AmbienceRow, MuteRow, ShakeRow, TextSizeRow, CaptionsRow, CrosshairRow, EscapeRow, BackRow;

// What the screen knows of the machine beside the settings.
struct OptionsContext {
    int screenWidth = 0; // the screen area a window may fill; 0: no limit
    int screenHeight = 0;
    bool soundDevice = true;       // false: the Sound rows say there is none
    float renderScaleLimit = 1.0f; // a render scale above it takes effect at the next start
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
    static const std::size_t rowCount;

    OptionsScreen();
    // Shows `values`; the window's shape is in values.window (fullscreen, width, height).
    void open(const GameSettings& values, const OptionsContext& context = {});
    void close() { shown = false; }
    bool isOpen() const { return shown; }
    const GameSettings& values() const { return current; }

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
    // The window's shape to apply now (a change waiting for its Keep, or the one put back). True once
    // per change.
    bool takeWindowChange(WindowShape& shape);

    // The wall clock, every frame the screen is up: a window change not kept in time is put back.
    // True when the prompt's count changed or the change was put back (the screen wants drawing).
    bool tick(double now);
    bool confirming() const { return confirm.active(); }
    // "Keep this window size? Reverting in 9 s" while a window change waits; kept between changes.
    const std::string& confirmText() const { return confirmLine; }
    // Which answer has the focus: Keep or Revert (the default, so a stray Enter changes nothing).
    bool keepFocused() const { return keepChosen; }
    // Keep (true) or Revert, as its button's click.
    void answer(bool keep);

private:
    void stepWindow(const WindowShape& shape);
    void refreshConfirmText();
    void step(int direction);
    void stepNumber(const SettingRow& row, int direction);
    std::string makeRowText(std::size_t row) const;
    void refreshTexts();
    void changed(SettingsFile file, const char* section, const char* key, const std::string& value);

    bool shown = false;
    GameSettings current;
    OptionsContext context;
    std::size_t chosenRow = 0;
    bool awaitingKey = false;
    std::string note;
    // The Escape that closed the screen: its release must not reach the game (it would quit).
    bool swallowEscapeRelease = false;
    std::vector<std::string> texts;
    // Every change since the last takeChange, in order: all of them are kept.
    std::vector<OptionChange> pending;
    std::size_t pendingTaken = 0;
    WindowConfirm confirm;
    bool keepChosen = false;
    bool windowChanged = false;
    std::string confirmLine;
    int shownSeconds = -1;
    double now = 0.0;
};
