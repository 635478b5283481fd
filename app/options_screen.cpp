// Over 500 lines: every Options row's text, step, keys and the window-size confirmation.
#include "app/options_screen.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

// `format` must take exactly one double. The buffer holds 31 characters and the terminator;
// snprintf cuts a longer text instead of writing past it.
std::string number(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

const char* onOff(bool on) {
    return on ? "on" : "off";
}

// Steps that land on round values whatever the start.
float stepped(float value, float step, float low, float high, int direction) {
    // The value is moved in units of `step` and rounded to a whole number of them: with a step of
    // 0.05, 0.37 is 7.4 steps, so up gives 8 (0.40) and down gives 6 (0.30). The clamp comes last,
    // so a limit that is no multiple of the step can still be reached.
    const float next = std::round(value / step + static_cast<float>(direction)) * step;
    return std::clamp(next, low, high);
}

// Steps of a share up or down, kept to three decimals.
float steppedGeometric(float value, float share, float low, float high, int direction) {
    // Dividing on the way down undoes the multiplication on the way up: a share of 0.1 takes 1.0
    // to 1.1 and back to 1.0.
    const float factor = 1.0f + share;
    const float next = direction > 0 ? value * factor : value / factor;
    // The range has to keep values large enough for one share to move them by about a thousandth,
    // or rounding gives the old value back.
    return std::clamp(std::round(next * 1000.0f) / 1000.0f, low, high);
}

// The next of `choices` from `value` (which need not be one of them), within the list.
int nextChoice(const int* choices, std::size_t count, int value, int direction) {
    // The choices must be in ascending order and there must be at least one. From 75 in {30, 60,
    // 120}, up gives 120 and down gives 60.
    if (direction > 0) {
        for (std::size_t i = 0; i < count; ++i) {
            if (choices[i] > value) {
                return choices[i];
            }
        }
        // A value already above the last choice stays, so a step up does not lower it: 144 stays
        // 144 when the list ends at 120.
        return std::max(value, choices[count - 1]);
    }
    // The test runs before the decrement takes effect in the body, so the unsigned index covers
    // count - 1 down to 0 without wrapping.
    for (std::size_t i = count; i-- > 0;) {
        if (choices[i] < value) {
            return choices[i];
        }
    }
    return std::min(value, choices[0]);
}

// The pointers are kept for the rest of the run, so the rows that settingRows() hands out must
// live as long and stay where they are.
std::vector<const SettingRow*> shownRows() {
    std::vector<const SettingRow*> shown;
    for (const SettingRow& row : settingRows()) {
        if (row.kind != OptionKind::Hidden) {
            shown.push_back(&row);
        }
    }
    // The null entry must stay last: BackRow is taken as the last index, and optionRowOf() leaves
    // the last entry out of its search.
    shown.push_back(nullptr); // Back
    return shown;
}

const std::vector<const SettingRow*>& optionRows() {
    // Built on the first call, so the row constants below can use the list while they are being
    // initialised themselves.
    static const std::vector<const SettingRow*> rows = shownRows();
    return rows;
}

// A screen size of zero or less sets no limit on that axis.
bool fitsScreen(const WindowPreset& preset, int screenWidth, int screenHeight) {
    return (screenWidth <= 0 || preset.width <= screenWidth) &&
           (screenHeight <= 0 || preset.height <= screenHeight);
}

} // namespace

// Sizes are ordered by width and then by height, and windowPresets must be in that order. The
// current size need not be a preset: from 1300 x 700, a preset of 1280 x 720 counts as smaller,
// because the width decides first.
WindowPreset nextWindowPreset(int width, int height, int direction, int screenWidth, int screenHeight) {
    const auto larger = [&](const WindowPreset& p) {
        return p.width > width || (p.width == width && p.height > height);
    };
    const auto smaller = [&](const WindowPreset& p) {
        return p.width < width || (p.width == width && p.height < height);
    };
    // Stays the result when no preset fits in that direction; step() compares it with the current
    // size to see that there is nothing to do.
    WindowPreset next{width, height};
    if (direction > 0) {
        for (const WindowPreset& preset : windowPresets) {
            if (larger(preset) && fitsScreen(preset, screenWidth, screenHeight)) {
                return preset;
            }
        }
    } else {
        // No early return here: in an ascending list the last match is the nearest smaller size.
        for (const WindowPreset& preset : windowPresets) {
            if (smaller(preset) && fitsScreen(preset, screenWidth, screenHeight)) {
                next = preset;
            }
        }
    }
    return next;
}

std::size_t optionRowCount() {
    return optionRows().size();
}

// Null stands both for Back and for a row past the end, so test the result, or rule out BackRow
// first, before using it.
const SettingRow* optionRowSetting(std::size_t row) {
    return row < optionRows().size() ? optionRows()[row] : nullptr;
}

// Gives the row count, which is no valid row, for a setting that is unknown or hidden. The search
// ends before Back's null entry, so a failed lookup cannot be taken for Back.
std::size_t optionRowOf(const char* section, const char* key) {
    const SettingRow* setting = findSettingRow(section, key);
    const auto& rows = optionRows();
    const auto at = std::find(rows.begin(), rows.end() - 1, setting);
    return setting == nullptr || at == rows.end() - 1 ? rows.size()
                                                      : static_cast<std::size_t>(at - rows.begin());
}

// These are computed at start-up from the settings table, so moving a row in the table moves its
// constant too. Initialisers of globals in other source files cannot count on them being set yet.
const std::size_t QualityRow = optionRowOf("renderer", "quality");
const std::size_t RenderScaleRow = optionRowOf("renderer", "render_scale");
const std::size_t TargetFpsRow = optionRowOf("renderer", "target_fps");
const std::size_t BrightnessRow = optionRowOf("renderer", "brightness");
const std::size_t FullscreenRow = optionRowOf("window", "fullscreen");
const std::size_t WindowSizeRow = optionRowOf("window", "width");
const std::size_t VsyncRow = optionRowOf("window", "vsync");
const std::size_t FrameCapRow = optionRowOf("window", "max_fps");
const std::size_t SensitivityRow = optionRowOf("camera", "sensitivity");
const std::size_t InvertYRow = optionRowOf("camera", "invert_y");
const std::size_t FovRow = optionRowOf("camera", "fov");
const std::size_t FirstKeyRow = optionRowOf("controls", boundActions[0].settingsKey);
const std::size_t MasterRow = optionRowOf("audio", "master_volume");
const std::size_t EffectsRow = optionRowOf("audio", "effects_volume");
const std::size_t AmbienceRow = optionRowOf("audio", "ambience_volume");
const std::size_t MuteRow = optionRowOf("audio", "mute");
const std::size_t ShakeRow = optionRowOf("camera", "shake");
const std::size_t TextSizeRow = optionRowOf("ui", "text_scale");
const std::size_t CaptionsRow = optionRowOf("ui", "captions");
const std::size_t CrosshairRow = optionRowOf("ui", "crosshair");
const std::size_t EscapeRow = optionRowOf("controls", "escape");
const std::size_t BackRow = optionRowCount() - 1;
const std::size_t OptionsScreen::rowCount = optionRowCount();

// `shape` is the one to return to, so it has to be taken before the window settings change.
void WindowConfirm::start(double now, const WindowShape& shape) {
    running = true;
    startedAt = now;
    before = shape;
}

int WindowConfirm::secondsLeft(double now) const {
    if (!running) {
        return 0;
    }
    const double left = seconds - (now - startedAt);
    // Rounded up, so the count reaches 0 only when the time is really over: with 10 seconds, 9.8
    // left shows 10 and 0.7 left shows 1. The upper bound holds if `now` lies before the start.
    return left <= 0.0 ? 0 : static_cast<int>(std::ceil(std::min(left, seconds)));
}

// Turns true at the same moment secondsLeft() reaches 0.
bool WindowConfirm::expired(double now) const {
    return running && now - startedAt >= seconds;
}

// Sized by the function call, not by rowCount, which works even for an object built before that
// constant is initialised. refreshTexts() writes into these entries without resizing.
OptionsScreen::OptionsScreen() : texts(optionRowCount()) {
    // Room for a burst of clicks without growing while the screen is up.
    pending.reserve(64);
}

// Starts from a clean state: changes not yet taken are dropped, as is a running confirmation,
// which neither keeps nor reverts its shape here.
void OptionsScreen::open(const GameSettings& values, const OptionsContext& machine) {
    shown = true;
    current = values;
    context = machine;
    chosenRow = 0;
    awaitingKey = false;
    note.clear();
    pending.clear();
    pendingTaken = 0;
    confirm.stop();
    windowChanged = false;
    // Must follow the new values and context, since the row texts read both.
    refreshTexts();
}

// The caller writes the new value into `current` first, because the texts are rebuilt from it
// here.
void OptionsScreen::changed(SettingsFile file, const char* section, const char* key,
                            const std::string& value) {
    pending.push_back({file, section, key, value});
    refreshTexts();
}

// Call until it returns false: entries are only stepped over, and the list is emptied on that last
// call. Clearing keeps the reserved room.
bool OptionsScreen::takeChange(OptionChange& change) {
    if (pendingTaken == pending.size()) {
        pending.clear();
        pendingTaken = 0;
        return false;
    }
    change = pending[pendingTaken++];
    return true;
}

// Steps made between two calls merge into one, with the shape as it is now.
bool OptionsScreen::takeWindowChange(WindowShape& shape) {
    if (!windowChanged) {
        return false;
    }
    windowChanged = false;
    shape = {current.window.fullscreen, current.window.width, current.window.height};
    return true;
}

void OptionsScreen::stepWindow(const WindowShape& shape) {
    // The old shape is saved before the lines below overwrite it. If a confirmation is already
    // running, its saved shape and start time stay. `now` is the time of the latest tick().
    if (!confirm.active()) {
        confirm.start(now, {current.window.fullscreen, current.window.width, current.window.height});
    }
    current.window.fullscreen = shape.fullscreen;
    current.window.width = shape.width;
    current.window.height = shape.height;
    windowChanged = true;
    // Revert is the answer lit at first, so an Enter pressed blindly restores the old window.
    // Nothing is queued for the settings file until answer() is told to keep the shape.
    keepChosen = false;
    refreshTexts();
}

void OptionsScreen::answer(bool keep) {
    if (!confirm.active()) {
        return;
    }
    // Copied and then stopped before anything else, so that the refresh inside changed() already
    // finds no confirmation and clears its line.
    const WindowShape before = confirm.previous();
    confirm.stop();
    if (keep) {
        const WindowSettings& w = current.window;
        // Only what differs is queued, but width and height go as a pair: from 1280 x 720 to 1280
        // x 800 both are sent.
        if (w.fullscreen != before.fullscreen) {
            changed(SettingsFile::Window, "window", "fullscreen", w.fullscreen ? "true" : "false");
        }
        if (w.width != before.width || w.height != before.height) {
            changed(SettingsFile::Window, "window", "width", std::to_string(w.width));
            changed(SettingsFile::Window, "window", "height", std::to_string(w.height));
        }
    } else {
        // No change is queued on a revert, as the tried shape was not queued either; only the
        // window itself has to go back.
        current.window.fullscreen = before.fullscreen;
        current.window.width = before.width;
        current.window.height = before.height;
        windowChanged = true;
    }
    refreshTexts();
}

// Returns true when something shown has changed. The time is stored because stepWindow() and
// refreshConfirmText() are given none, so this must run regularly while the screen is open.
bool OptionsScreen::tick(double wallNow) {
    now = wallNow;
    if (confirm.expired(now)) {
        answer(false);
        return true;
    }
    // Compares whole seconds, so the line is rebuilt once per second of the countdown and not on
    // each call.
    if (confirm.active() && confirm.secondsLeft(now) != shownSeconds) {
        refreshConfirmText();
        return true;
    }
    return false;
}

void OptionsScreen::refreshConfirmText() {
    if (!confirm.active()) {
        confirmLine.clear();
        // secondsLeft() does not return -1, so this cannot match a real count.
        shownSeconds = -1;
        return;
    }
    shownSeconds = confirm.secondsLeft(now);
    const bool sizeOnly = current.window.fullscreen == confirm.previous().fullscreen;
    const char* question = sizeOnly                    ? "Keep this window size?"
                           : current.window.fullscreen ? "Keep full screen?"
                                                       : "Keep the window?";
    confirmLine = std::string(question) + " Reverting in " + std::to_string(shownSeconds) + " s";
}

// All rows are rebuilt, because one setting can show in another row's text: full screen adds
// "(when windowed)" to the window size.
void OptionsScreen::refreshTexts() {
    for (std::size_t row = 0; row < rowCount; ++row) {
        texts[row] = makeRowText(row);
    }
    refreshConfirmText();
}

std::string OptionsScreen::makeRowText(std::size_t row) const {
    const SettingRow* setting = optionRowSetting(row);
    if (setting == nullptr) {
        return "Back";
    }
    const GameSettings& v = current;
    if (setting->kind == OptionKind::Key) {
        const BoundAction& action = boundActions[setting->action];
        // The prompt belongs to the chosen row alone, which is why chosenRow must not move while a
        // key is awaited.
        const bool waiting = awaitingKey && row == chosenRow;
        return std::string("Key: ") + action.meaning + "   " +
               (waiting ? "press a key or button (Escape: keep)" : keyNameOf(v.keys.*action.member));
    }
    const double value = setting->get(v);
    std::string shown;
    switch (setting->kind) {
    case OptionKind::Toggle:
    case OptionKind::WindowMode:
        shown = onOff(value != 0.0);
        break;
    case OptionKind::WindowSize:
        shown = std::to_string(v.window.width) + " x " + std::to_string(v.window.height) +
                (v.window.fullscreen ? " (when windowed)" : "");
        break;
    case OptionKind::Cycle: {
        // The name used in the settings file is shown unless the row has display names, matched by
        // index.
        const std::string name = settingText(*setting, v);
        shown = name;
        for (std::size_t i = 0; setting->shownNames != nullptr && i < setting->count; ++i) {
            if (name == setting->names[i]) {
                shown = setting->shownNames[i];
            }
        }
        break;
    }
    case OptionKind::Steps: {
        const OptionSteps& steps = *setting->steps;
        // Zero can have a word of its own. Otherwise the value is scaled for display only: 0.8
        // with a scale of 100 and the format "%.0f" gives 80, followed by the unit.
        shown = value == 0.0 && steps.zeroText != nullptr
                    ? std::string(steps.zeroText)
                    : number(steps.shownFormat, value * steps.shownScale) + steps.unit;
        break;
    }
    // Neither gets this far: hidden rows are not in the list and key rows returned above.
    case OptionKind::Hidden:
    case OptionKind::Key:
        break;
    }
    if (setting->takes == Takes::NextStart) {
        shown += " (next start)";
    }
    if (setting->file == SettingsFile::Audio && !context.soundDevice) {
        shown += " (no sound device)";
    }
    return std::string(setting->label) + "   " + shown;
}

void OptionsScreen::stepNumber(const SettingRow& row, int direction) {
    const OptionSteps& steps = *row.steps;
    const double value = row.get(current);
    // A list of choices takes precedence over the range and step. The value is cut to a whole
    // number for the search.
    if (steps.choices != nullptr) {
        row.set(current, nextChoice(steps.choices, steps.choiceCount, static_cast<int>(value), direction));
        return;
    }
    const auto low = static_cast<float>(steps.low);
    const auto high = static_cast<float>(steps.high);
    const auto step = static_cast<float>(steps.step);
    // This is the row's value; it hides the member `now`, which holds the time.
    const auto now = static_cast<float>(value);
    row.set(current, steps.geometric ? steppedGeometric(now, step, low, high, direction)
                                     : stepped(now, step, low, high, direction));
}

void OptionsScreen::step(int direction) {
    const SettingRow* row = optionRowSetting(chosenRow);
    if (row == nullptr) {
        return;
    }
    GameSettings& v = current;
    switch (row->kind) {
    case OptionKind::Toggle:
        row->set(v, row->get(v) != 0.0 ? 0.0 : 1.0);
        break;
    case OptionKind::Steps:
        stepNumber(*row, direction);
        break;
    case OptionKind::Cycle: {
        // A value not in the list counts as the first. Adding count - 1 is a step back without
        // going below zero: with three values, back from index 0 gives 2, and forward from 2 gives
        // 0.
        std::size_t at = 0;
        for (std::size_t i = 0; i < row->count; ++i) {
            at = row->values[i] == row->get(v) ? i : at;
        }
        row->set(v, row->values[(at + (direction > 0 ? 1 : row->count - 1)) % row->count]);
        break;
    }
    case OptionKind::WindowMode:
        // Returns without queueing anything: a window change is written only after the player
        // confirms it. The direction does not matter with two modes.
        stepWindow({!v.window.fullscreen, v.window.width, v.window.height});
        return;
    case OptionKind::WindowSize: {
        const WindowPreset next = nextWindowPreset(v.window.width, v.window.height, direction,
                                                   context.screenWidth, context.screenHeight);
        // No further preset fits, so no confirmation is started for an unchanged window.
        if (next.width == v.window.width && next.height == v.window.height) {
            return;
        }
        if (v.window.fullscreen) {
            // Nothing to see until the window is windowed again: kept at once.
            v.window.width = next.width;
            v.window.height = next.height;
            // The game still receives the new size through takeWindowChange(), with full screen
            // left on.
            windowChanged = true;
            changed(SettingsFile::Window, "window", "width", std::to_string(next.width));
            changed(SettingsFile::Window, "window", "height", std::to_string(next.height));
            return;
        }
        stepWindow({false, next.width, next.height});
        return;
    }
    case OptionKind::Hidden:
    case OptionKind::Key:
        return;
    }
    // Reached by toggles, steps and cycles only. The text is made after the value was set, so it
    // is the new value that gets saved.
    changed(row->file, row->section, settingKey(*row), settingText(*row, v));
}

void OptionsScreen::move(MenuMove move) {
    // While a key is awaited, moves are ignored, as key() will bind to whatever row is chosen when
    // it arrives.
    if (!shown || awaitingKey) {
        return;
    }
    if (confirm.active()) {
        // Only Keep and Revert answer while a window change waits.
        switch (move) {
        case MenuMove::Up:
        case MenuMove::Down:
        case MenuMove::Left:
        case MenuMove::Right:
            // With two answers, a move in whichever direction goes to the other one.
            keepChosen = !keepChosen;
            break;
        case MenuMove::Accept:
            answer(keepChosen);
            break;
        case MenuMove::Back:
            answer(false);
            break;
        case MenuMove::None:
            break;
        }
        return;
    }
    switch (move) {
    case MenuMove::Up:
        // Adding rowCount first keeps the unsigned index from wrapping below zero: with 20 rows,
        // up from row 0 gives 19.
        chosenRow = (chosenRow + rowCount - 1) % rowCount;
        break;
    case MenuMove::Down:
        chosenRow = (chosenRow + 1) % rowCount;
        break;
    case MenuMove::Left:
        step(-1);
        break;
    case MenuMove::Right:
        step(1);
        break;
    case MenuMove::Accept:
        // Back has to be tested first, because it has no setting and the next branch uses the
        // pointer unchecked.
        if (chosenRow == BackRow) {
            close();
        } else if (optionRowSetting(chosenRow)->kind == OptionKind::Key) {
            awaitingKey = true;
            note = "Press the new key.";
            refreshTexts();
        } else {
            // Accept acts as a step up: toggles flip, cycles wrap round, and numbers stop at their
            // upper limit.
            step(1);
        }
        break;
    case MenuMove::Back:
        close();
        break;
    case MenuMove::None:
        break;
    }
}

void OptionsScreen::click(std::size_t row, int direction) {
    if (!shown || awaitingKey || confirm.active() || row >= rowCount) {
        return;
    }
    chosenRow = row;
    // Zero or more acts like Enter on the row. A negative direction steps back, and only on rows
    // with a value, so it can neither close the screen nor start waiting for a key.
    if (direction >= 0) {
        move(MenuMove::Accept);
    } else if (hasValue(row)) {
        move(MenuMove::Left);
    }
}

bool OptionsScreen::hasValue(std::size_t row) {
    // The tests run left to right, and the first two keep the null of Back or of a row past the
    // end from being used.
    return row < rowCount && row != BackRow && optionRowSetting(row)->kind != OptionKind::Key;
}

// The pointer must not move the choice while a key is awaited: the key would be bound to another
// action, or the chosen row might have none.
void OptionsScreen::point(std::size_t row) {
    if (shown && !awaitingKey && !confirm.active() && row < rowCount) {
        chosenRow = row;
    }
}

void OptionsScreen::pointAnswer(bool keep) {
    if (confirm.active()) {
        keepChosen = keep;
    }
}

// True means the menu used the event and the caller should not act on it as well.
bool OptionsScreen::key(int key, int action) {
    if (!shown) {
        // The screen closed on the press of Escape, so its release arrives here with the screen
        // gone. It is taken once; other keys pass through.
        if (swallowEscapeRelease && key == GLFW_KEY_ESCAPE && action == GLFW_RELEASE) {
            swallowEscapeRelease = false;
            return true;
        }
        return false;
    }
    if (action != GLFW_PRESS && action != GLFW_REPEAT) {
        // Releases are swallowed too, so the Escape that closes the screen does not quit the game.
        return true;
    }
    if (awaitingKey) {
        // The Enter that began the wait may still be held down, and its repeats must not be taken
        // for the new key.
        if (action != GLFW_PRESS) {
            return true;
        }
        // Cleared before the texts are rebuilt, so the row shows a key name again. A refused key
        // ends the wait too: the player has to choose the row again to retry.
        awaitingKey = false;
        const auto index = static_cast<std::size_t>(optionRowSetting(chosenRow)->action);
        const BoundAction& bound = boundActions[index];
        if (key == GLFW_KEY_ESCAPE) {
            note = std::string(bound.settingsKey) + " stays " + keyNameOf(current.keys.*bound.member) + ".";
            refreshTexts();
            return true;
        }
        // Checked against the current bindings before anything is written, so a refusal leaves
        // them untouched.
        const std::string why = bindingRefusal(current.keys, index, key);
        const char* name = keyNameOf(key);
        if (!why.empty()) {
            note = std::string(*name ? name : "That key") + " " + why + "; " + bound.settingsKey + " stays " +
                   keyNameOf(current.keys.*bound.member) + ".";
            refreshTexts();
            return true;
        }
        // Set before changed() rebuilds the texts, which would otherwise still name the old key.
        current.keys.*bound.member = key;
        note.clear();
        changed(SettingsFile::Controls, "controls", bound.settingsKey, name);
        return true;
    }
    switch (key) {
    case GLFW_KEY_UP:
        move(MenuMove::Up);
        break;
    case GLFW_KEY_DOWN:
        move(MenuMove::Down);
        break;
    case GLFW_KEY_LEFT:
        move(MenuMove::Left);
        break;
    case GLFW_KEY_RIGHT:
        move(MenuMove::Right);
        break;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
    case GLFW_KEY_SPACE:
        // Held arrows repeat, but Accept needs a fresh press; otherwise a held Enter would go on
        // flipping a toggle.
        if (action == GLFW_PRESS) {
            move(MenuMove::Accept);
        }
        break;
    case GLFW_KEY_ESCAPE:
    case GLFW_KEY_BACKSPACE:
        if (action == GLFW_PRESS) {
            // Escape answering a window change leaves the screen open: its release stays here.
            swallowEscapeRelease = key == GLFW_KEY_ESCAPE && !confirm.active();
            // Must come after the flag is set: this move ends a running confirmation, and the flag
            // depends on whether there was one.
            move(MenuMove::Back);
        }
        break;
    default:
        break;
    }
    // An open screen uses up even keys that mean nothing to it, so none reaches the game's
    // bindings.
    return true;
}
