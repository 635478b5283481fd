#pragma once

#include "app/gamepad.h"
#include "app/key_bindings.h"
#include "app/player_settings.h"
#include "render/quality.h"
#include "render/ui_layout.h"

#include <array>
#include <cstddef>
#include <string>

// How much the camera shakes in a tremor and how much the lantern arm sways with the walk.
enum class ShakeLevel { Full, Half, Off };
const char* shakeLevelName(ShakeLevel level);
bool parseShakeLevel(const std::string& text, ShakeLevel& level);
float shakeScale(ShakeLevel level);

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

// Choices of the rows that step through a list; 0 is "off".
inline constexpr int targetFpsChoices[] = {0, 20, 24, 30, 45, 60};
inline constexpr int frameCapChoices[] = {0, 30, 60, 90, 120, 144, 240};
// The next choice of `choices` from `value` (which need not be one of them), within the list.
int nextChoice(const int* choices, std::size_t count, int value, int direction);

// Brightness: a factor on the composition's exposure; 1 leaves the picture as designed.
inline constexpr float minBrightness = 0.5f;
inline constexpr float maxBrightness = 2.0f;
inline constexpr float defaultBrightness = 1.0f;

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

// Everything the Options screen shows and changes.
struct OptionValues {
    Quality quality = Quality::Auto;
    float renderScale = 0.5f;
    int targetFps = 30;
    float brightness = defaultBrightness;
    WindowShape window;
    bool vsync = true;
    int maxFps = 0;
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
    float textScale = defaultTextScale;
    bool captions = true;
    // The screen area the window sizes must fit (0: unknown, every size offered).
    int screenWidth = 0;
    int screenHeight = 0;
};

// The rows, in the order they are shown.
enum OptionRow : std::size_t {
    QualityRow,
    RenderScaleRow,
    TargetFpsRow,
    BrightnessRow,
    FullscreenRow,
    WindowSizeRow,
    VsyncRow,
    FrameCapRow,
    SensitivityRow,
    InvertYRow,
    FovRow,
    FirstKeyRow,
    MasterRow = FirstKeyRow + std::size(boundActions),
    EffectsRow,
    AmbienceRow,
    MuteRow,
    ShakeRow,
    TextSizeRow,
    CaptionsRow,
    EscapeRow,
    BackRow,
    OptionRowCount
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
    static constexpr std::size_t rowCount = OptionRowCount;

    void open(const OptionValues& values);
    void close() { shown = false; }
    bool isOpen() const { return shown; }
    const OptionValues& values() const { return current; }

    // A key as the window system names it (before any binding). True when the screen used it.
    bool key(int key, int action);
    void move(MenuMove move);
    // A click on row `row`: chooses it and changes it as a step to the right would (a direction
    // below 0, a right click or the < arrow: as a step to the left, on a row with a value).
    void click(std::size_t row, int direction = 1);
    // Whether a row changes by steps (not a key, not Back).
    static bool hasValue(std::size_t row);
    // The pointer came onto a row, or onto Keep (true) or Revert: it is the one Enter presses.
    void point(std::size_t row);
    void pointAnswer(bool keep);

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
    WindowConfirm confirm;
    bool keepChosen = false;
    bool windowChanged = false;
    std::string confirmLine;
    int shownSeconds = -1;
    double now = 0.0;
};
