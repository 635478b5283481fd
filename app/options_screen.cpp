#include "app/options_screen.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

enum Row : std::size_t {
    QualityRow,
    RenderScaleRow,
    SensitivityRow,
    InvertYRow,
    FovRow,
    FirstKeyRow,
    ShakeRow = FirstKeyRow + std::size(boundActions),
    MasterRow,
    EffectsRow,
    AmbienceRow,
    MuteRow,
    EscapeRow,
    BackRow,
};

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

} // namespace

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

void OptionsScreen::refreshTexts() {
    for (std::size_t row = 0; row < rowCount; ++row) {
        texts[row] = makeRowText(row);
    }
}

std::string OptionsScreen::makeRowText(std::size_t row) const {
    const OptionValues& v = current;
    if (row >= FirstKeyRow && row < ShakeRow) {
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
        } else if (chosenRow >= FirstKeyRow && chosenRow < ShakeRow) {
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

void OptionsScreen::click(std::size_t row) {
    if (!shown || awaitingKey || row >= rowCount) {
        return;
    }
    chosenRow = row;
    move(MenuMove::Accept);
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
        if (key == GLFW_KEY_ESCAPE) {
            note.clear();
            refreshTexts();
            return true;
        }
        const std::size_t index = chosenRow - FirstKeyRow;
        const BoundAction& bound = boundActions[index];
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
            swallowEscapeRelease = key == GLFW_KEY_ESCAPE;
            move(MenuMove::Back);
        }
        break;
    default:
        break;
    }
    return true;
}
