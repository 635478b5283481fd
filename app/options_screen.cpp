#include "app/options_screen.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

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
    const float next = std::round(value / step + static_cast<float>(direction)) * step;
    return std::clamp(next, low, high);
}

// Sensitivity spans a wide range: steps of a quarter up or down.
float steppedSensitivity(float value, int direction) {
    const float next = direction > 0 ? value * 1.25f : value / 1.25f;
    return std::clamp(std::round(next * 1000.0f) / 1000.0f, 0.005f, 2.0f);
}

bool fitsScreen(const WindowPreset& preset, int screenWidth, int screenHeight) {
    return (screenWidth <= 0 || preset.width <= screenWidth) &&
           (screenHeight <= 0 || preset.height <= screenHeight);
}

} // namespace

WindowPreset nextWindowPreset(int width, int height, int direction, int screenWidth, int screenHeight) {
    const auto larger = [&](const WindowPreset& p) {
        return p.width > width || (p.width == width && p.height > height);
    };
    const auto smaller = [&](const WindowPreset& p) {
        return p.width < width || (p.width == width && p.height < height);
    };
    WindowPreset next{width, height};
    if (direction > 0) {
        for (const WindowPreset& preset : windowPresets) {
            if (larger(preset) && fitsScreen(preset, screenWidth, screenHeight)) {
                return preset;
            }
        }
    } else {
        for (const WindowPreset& preset : windowPresets) {
            if (smaller(preset) && fitsScreen(preset, screenWidth, screenHeight)) {
                next = preset;
            }
        }
    }
    return next;
}

int nextChoice(const int* choices, std::size_t count, int value, int direction) {
    if (direction > 0) {
        for (std::size_t i = 0; i < count; ++i) {
            if (choices[i] > value) {
                return choices[i];
            }
        }
        return std::max(value, choices[count - 1]);
    }
    for (std::size_t i = count; i-- > 0;) {
        if (choices[i] < value) {
            return choices[i];
        }
    }
    return std::min(value, choices[0]);
}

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
    return left <= 0.0 ? 0 : static_cast<int>(std::ceil(std::min(left, seconds)));
}

bool WindowConfirm::expired(double now) const {
    return running && now - startedAt >= seconds;
}

const char* shakeLevelName(ShakeLevel level) {
    switch (level) {
    case ShakeLevel::Full:
        return "full";
    case ShakeLevel::Half:
        return "half";
    case ShakeLevel::Off:
        return "off";
    }
    return "full";
}

bool parseShakeLevel(const std::string& text, ShakeLevel& level) {
    for (ShakeLevel candidate : {ShakeLevel::Full, ShakeLevel::Half, ShakeLevel::Off}) {
        std::string lower = text;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower == shakeLevelName(candidate)) {
            level = candidate;
            return true;
        }
    }
    return false;
}

float shakeScale(ShakeLevel level) {
    return level == ShakeLevel::Full ? 1.0f : level == ShakeLevel::Half ? 0.5f : 0.0f;
}

void OptionsScreen::open(const OptionValues& values) {
    shown = true;
    current = values;
    chosenRow = 0;
    awaitingKey = false;
    note.clear();
    pendingCount = 0;
    confirm.stop();
    windowChanged = false;
    refreshTexts();
}

void OptionsScreen::changed(SettingsFile file, const char* section, const char* key,
                            const std::string& value) {
    if (pendingCount < pending.size()) {
        pending[pendingCount++] = {file, section, key, value};
    }
    refreshTexts();
}

bool OptionsScreen::takeChange(OptionChange& change) {
    if (pendingCount == 0) {
        return false;
    }
    change = pending[0];
    std::rotate(pending.begin(), pending.begin() + 1,
                pending.begin() + static_cast<std::ptrdiff_t>(pendingCount));
    --pendingCount;
    return true;
}

bool OptionsScreen::takeWindowChange(WindowShape& shape) {
    if (!windowChanged) {
        return false;
    }
    windowChanged = false;
    shape = current.window;
    return true;
}

void OptionsScreen::stepWindow(const WindowShape& shape) {
    if (!confirm.active()) {
        confirm.start(now, current.window);
    }
    current.window = shape;
    windowChanged = true;
    keepChosen = false;
    refreshTexts();
}

void OptionsScreen::answer(bool keep) {
    if (!confirm.active()) {
        return;
    }
    const WindowShape before = confirm.previous();
    confirm.stop();
    if (keep) {
        const WindowShape& w = current.window;
        if (w.fullscreen != before.fullscreen) {
            changed(SettingsFile::Window, "window", "fullscreen", w.fullscreen ? "true" : "false");
        }
        if (w.width != before.width || w.height != before.height) {
            changed(SettingsFile::Window, "window", "width", std::to_string(w.width));
            changed(SettingsFile::Window, "window", "height", std::to_string(w.height));
        }
    } else {
        current.window = before;
        windowChanged = true;
    }
    refreshTexts();
}

bool OptionsScreen::tick(double wallNow) {
    now = wallNow;
    if (confirm.expired(now)) {
        answer(false);
        return true;
    }
    if (confirm.active() && confirm.secondsLeft(now) != shownSeconds) {
        refreshConfirmText();
        return true;
    }
    return false;
}

void OptionsScreen::refreshConfirmText() {
    if (!confirm.active()) {
        confirmLine.clear();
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

void OptionsScreen::refreshTexts() {
    for (std::size_t row = 0; row < rowCount; ++row) {
        texts[row] = makeRowText(row);
    }
    refreshConfirmText();
}

std::string OptionsScreen::makeRowText(std::size_t row) const {
    const OptionValues& v = current;
    if (row >= FirstKeyRow && row < MasterRow) {
        const BoundAction& action = boundActions[row - FirstKeyRow];
        const bool waiting = awaitingKey && row == chosenRow;
        return std::string("Key: ") + action.meaning + "   " +
               (waiting ? "press a key (Escape: keep)" : keyNameOf(v.keys.*action.member));
    }
    switch (row) {
    case QualityRow:
        return std::string("Picture quality   ") + qualityName(v.quality) + " (next start)";
    case RenderScaleRow:
        return "Render scale (fast)   " + number("%.2f", static_cast<double>(v.renderScale));
    case TargetFpsRow:
        return "Target frame rate (fast)   " +
               (v.targetFps > 0 ? std::to_string(v.targetFps) : std::string("off"));
    case BrightnessRow:
        return "Brightness   " + number("%.1f", static_cast<double>(v.brightness));
    case FullscreenRow:
        return std::string("Full screen   ") + onOff(v.window.fullscreen);
    case WindowSizeRow:
        return "Window size   " + std::to_string(v.window.width) + " x " + std::to_string(v.window.height) +
               (v.window.fullscreen ? " (when windowed)" : "");
    case VsyncRow:
        return std::string("Vsync   ") + onOff(v.vsync);
    case FrameCapRow:
        return "Frame cap   " + (v.maxFps > 0 ? std::to_string(v.maxFps) + " fps" : std::string("off"));
    case SensitivityRow:
        return "Mouse sensitivity   " + number("%.3f", static_cast<double>(v.sensitivity));
    case InvertYRow:
        return std::string("Invert mouse Y   ") + onOff(v.invertY);
    case FovRow:
        return "Field of view   " + number("%.0f", static_cast<double>(v.fov));
    case ShakeRow:
        return std::string("Camera shake   ") + shakeLevelName(v.shake);
    case MasterRow:
        return "Master volume   " + number("%.0f%%", static_cast<double>(v.masterVolume) * 100.0);
    case EffectsRow:
        return "Effects volume   " + number("%.0f%%", static_cast<double>(v.effectsVolume) * 100.0);
    case AmbienceRow:
        return "Ambience volume   " + number("%.0f%%", static_cast<double>(v.ambienceVolume) * 100.0);
    case MuteRow:
        return std::string("Mute   ") + onOff(v.mute);
    case TextSizeRow:
        return "Text size   " + number("%.2f", static_cast<double>(v.textScale));
    case CaptionsRow:
        return std::string("Captions   ") + onOff(v.captions);
    case EscapeRow:
        return std::string("Escape in a run   ") + (v.escapePauses ? "pauses" : "quits the game");
    case BackRow:
        return "Back";
    default:
        return "";
    }
}

void OptionsScreen::step(int direction) {
    OptionValues& v = current;
    const auto volume = [&](float& value, const char* key) {
        value = stepped(value, 0.1f, 0.0f, 1.0f, direction);
        changed(SettingsFile::Audio, "audio", key, number("%.1f", static_cast<double>(value)));
    };
    switch (chosenRow) {
    case QualityRow: {
        const Quality order[] = {Quality::Auto, Quality::Full, Quality::Fast};
        const auto at = static_cast<int>(std::find(std::begin(order), std::end(order), v.quality) - order);
        v.quality = order[(at + (direction > 0 ? 1 : 2)) % 3];
        changed(SettingsFile::Renderer, "renderer", "quality", qualityName(v.quality));
        break;
    }
    case RenderScaleRow:
        v.renderScale = stepped(v.renderScale, 0.05f, minRenderScale, maxRenderScale, direction);
        changed(SettingsFile::Renderer, "renderer", "render_scale",
                number("%.2f", static_cast<double>(v.renderScale)));
        break;
    case TargetFpsRow:
        v.targetFps = nextChoice(targetFpsChoices, std::size(targetFpsChoices), v.targetFps, direction);
        changed(SettingsFile::Renderer, "renderer", "target_fps", std::to_string(v.targetFps));
        break;
    case BrightnessRow:
        v.brightness = stepped(v.brightness, 0.1f, minBrightness, maxBrightness, direction);
        changed(SettingsFile::Renderer, "renderer", "brightness",
                number("%.1f", static_cast<double>(v.brightness)));
        break;
    case FullscreenRow: {
        WindowShape shape = v.window;
        shape.fullscreen = !shape.fullscreen;
        stepWindow(shape);
        break;
    }
    case WindowSizeRow: {
        const WindowPreset next =
            nextWindowPreset(v.window.width, v.window.height, direction, v.screenWidth, v.screenHeight);
        if (next.width == v.window.width && next.height == v.window.height) {
            break;
        }
        if (v.window.fullscreen) {
            // Nothing to see until the window is windowed again: kept at once.
            v.window.width = next.width;
            v.window.height = next.height;
            windowChanged = true;
            changed(SettingsFile::Window, "window", "width", std::to_string(next.width));
            changed(SettingsFile::Window, "window", "height", std::to_string(next.height));
            break;
        }
        stepWindow({false, next.width, next.height});
        break;
    }
    case VsyncRow:
        v.vsync = !v.vsync;
        changed(SettingsFile::Window, "window", "vsync", v.vsync ? "true" : "false");
        break;
    case FrameCapRow:
        v.maxFps = nextChoice(frameCapChoices, std::size(frameCapChoices), v.maxFps, direction);
        changed(SettingsFile::Window, "window", "max_fps", std::to_string(v.maxFps));
        break;
    case TextSizeRow:
        v.textScale = stepped(v.textScale, 0.25f, minTextScale, maxTextScale, direction);
        changed(SettingsFile::Window, "ui", "text_scale", number("%.2f", static_cast<double>(v.textScale)));
        break;
    case CaptionsRow:
        v.captions = !v.captions;
        changed(SettingsFile::Window, "ui", "captions", v.captions ? "true" : "false");
        break;
    case SensitivityRow:
        v.sensitivity = steppedSensitivity(v.sensitivity, direction);
        changed(SettingsFile::Camera, "camera", "sensitivity",
                number("%.3f", static_cast<double>(v.sensitivity)));
        break;
    case InvertYRow:
        v.invertY = !v.invertY;
        changed(SettingsFile::Camera, "camera", "invert_y", v.invertY ? "true" : "false");
        break;
    case FovRow:
        v.fov = stepped(v.fov, 5.0f, 40.0f, 110.0f, direction);
        changed(SettingsFile::Camera, "camera", "fov", number("%.0f", static_cast<double>(v.fov)));
        break;
    case ShakeRow:
        v.shake = static_cast<ShakeLevel>((static_cast<int>(v.shake) + (direction > 0 ? 1 : 2)) % 3);
        changed(SettingsFile::Camera, "camera", "shake", shakeLevelName(v.shake));
        break;
    case MasterRow:
        volume(v.masterVolume, "master_volume");
        break;
    case EffectsRow:
        volume(v.effectsVolume, "effects_volume");
        break;
    case AmbienceRow:
        volume(v.ambienceVolume, "ambience_volume");
        break;
    case MuteRow:
        v.mute = !v.mute;
        changed(SettingsFile::Audio, "audio", "mute", v.mute ? "true" : "false");
        break;
    case EscapeRow:
        v.escapePauses = !v.escapePauses;
        changed(SettingsFile::Controls, "controls", "escape", v.escapePauses ? "pause" : "quit");
        break;
    default:
        break;
    }
}

void OptionsScreen::move(MenuMove move) {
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
        if (chosenRow == BackRow) {
            close();
        } else if (chosenRow >= FirstKeyRow && chosenRow < MasterRow) {
            awaitingKey = true;
            note = "Press the new key.";
            refreshTexts();
        } else {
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
    if (direction >= 0) {
        move(MenuMove::Accept);
    } else if (hasValue(row)) {
        move(MenuMove::Left);
    }
}

bool OptionsScreen::hasValue(std::size_t row) {
    return row < rowCount && row != BackRow && !(row >= FirstKeyRow && row < MasterRow);
}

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

bool OptionsScreen::key(int key, int action) {
    if (!shown) {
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
        if (action != GLFW_PRESS) {
            return true;
        }
        awaitingKey = false;
        const std::size_t index = chosenRow - FirstKeyRow;
        const BoundAction& bound = boundActions[index];
        if (key == GLFW_KEY_ESCAPE) {
            note = std::string(bound.settingsKey) + " stays " + keyNameOf(current.keys.*bound.member) + ".";
            refreshTexts();
            return true;
        }
        const std::string why = bindingRefusal(current.keys, index, key);
        const char* name = keyNameOf(key);
        if (!why.empty()) {
            note = std::string(*name ? name : "That key") + " " + why + "; " + bound.settingsKey + " stays " +
                   keyNameOf(current.keys.*bound.member) + ".";
            refreshTexts();
            return true;
        }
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
        if (action == GLFW_PRESS) {
            move(MenuMove::Accept);
        }
        break;
    case GLFW_KEY_ESCAPE:
    case GLFW_KEY_BACKSPACE:
        if (action == GLFW_PRESS) {
            // Escape answering a window change leaves the screen open: its release stays here.
            swallowEscapeRelease = key == GLFW_KEY_ESCAPE && !confirm.active();
            move(MenuMove::Back);
        }
        break;
    default:
        break;
    }
    return true;
}
