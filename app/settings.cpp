#include "app/settings.h"

#include "app/key_bindings.h"
#include "app/options_screen.h"
#include "framework/asset_locator.h"
#include "world/printable_text.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>

const char* const windowSettingsPath = "assets/settings/window_pellix.ini";
const char* const attractDemoPath = "assets/demos/escape.txt";
const char* const defaultCameraSettingsPath = "assets/settings/camera_front.ini";
const char* const defaultRendererSettingsPath = "assets/settings/renderer_standard.ini";
const char* const audioSettingsPath = audioSettingsFile;
const char* const controlsSettingsPath = "assets/settings/controls_standard.ini";

namespace {

// A positive, finite number of seconds written out in full ("0.016" yes, "16ms" or "-1" no), at
// least a microsecond: a step the float clock rounds to zero or to a denormal would freeze it.
bool parseSeconds(const char* text, float& seconds) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value < minFixedDt || value > FLT_MAX) {
        return false;
    }
    seconds = static_cast<float>(value);
    return std::isnormal(seconds) && seconds >= static_cast<float>(minFixedDt);
}

// The reader answers in long and double; a value our record cannot hold counts as one that
// does not convert, rather than wrapping around or overflowing the float.
int lookupInt(const INIReader& reader, const char* section, const char* key, int fallback) {
    const long value = reader.GetInteger(section, key, fallback);
    if (value < INT_MIN || value > INT_MAX) {
        return fallback;
    }
    return static_cast<int>(value);
}

// A real the record can hold; one that does not convert, or is no finite float, keeps the default.
float lookupFloat(const INIReader& reader, const char* section, const char* key, float fallback) {
    const double value = reader.GetReal(section, key, fallback);
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        return fallback;
    }
    return static_cast<float>(value);
}

// A real as the file wrote it: `converts` as the reader decides it (strtod took at least one
// character), the number as a double, and the text up to its first line break for messages.
struct WrittenReal {
    bool converts = false;
    double number = 0.0;
    std::string text;
};

WrittenReal writtenReal(const INIReader& reader, const char* section, const char* key) {
    WrittenReal written;
    const std::string value = reader.Get(section, key, "");
    written.text = value.substr(0, value.find('\n'));
    char* end = nullptr;
    written.number = std::strtod(value.c_str(), &end);
    written.converts = end != value.c_str();
    return written;
}

// Says which value of which file is not used, and what is used instead.
void reportUnusable(std::ostream& report, const std::string& path, const char* key, const std::string& text,
                    const std::string& why, float fallback) {
    std::ostringstream fallbackText;
    fallbackText << fallback;
    report << "ERROR: " << path << ": " << key << " = " << printableText(text) << " " << why
           << ". Using the default " << fallbackText.str() << " instead." << std::endl;
}

// A camera value: one that does not convert keeps the default silently, like every key; one
// that converts but is no finite float, or that `acceptable` turns down, is reported.
template <class Acceptable>
float cameraReal(const INIReader& reader, const std::string& path, const char* key, float fallback,
                 std::ostream& report, const char* rule, Acceptable acceptable) {
    const WrittenReal written = writtenReal(reader, "camera", key);
    if (!written.converts) {
        return fallback;
    }
    if (!std::isfinite(written.number) || std::fabs(written.number) > FLT_MAX) {
        reportUnusable(report, path, key, written.text, "is not a finite single-precision number", fallback);
        return fallback;
    }
    const auto value = static_cast<float>(written.number);
    if (!acceptable(value)) {
        reportUnusable(report, path, key, written.text, rule, fallback);
        return fallback;
    }
    return value;
}

// A gain from 0 to 1. A value that converts but lies outside the range, or is no finite number
// ("inf", "nan", "1e39"), says so in one line: a gain of 5 would clip and a negative one means nothing.
float lookupVolume(const INIReader& reader, const char* key, float fallback) {
    const WrittenReal written = writtenReal(reader, "audio", key);
    if (!written.converts) {
        return fallback;
    }
    if (!(written.number >= 0.0 && written.number <= 1.0)) {
        std::cout << "ERROR: Ignoring " << key << " '" << printableText(written.text)
                  << "': it needs a number from 0 to 1." << std::endl;
        return fallback;
    }
    return static_cast<float>(written.number);
}

std::string boolText(bool value) {
    return value ? "true" : "false";
}

std::string realText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

namespace {

// The options whose value is a name or a path, kept as written.
struct TextOption {
    const char* name;
    bool CommandLineOptions::*given;
    std::string CommandLineOptions::*value;
};

constexpr TextOption textOptions[] = {
    {"--filename", &CommandLineOptions::filenameGiven, &CommandLineOptions::filename},
    {"--init_camera", &CommandLineOptions::initCameraGiven, &CommandLineOptions::initCamera},
    {"--init_renderer", &CommandLineOptions::initRendererGiven, &CommandLineOptions::initRenderer},
    {"--init_window", &CommandLineOptions::initWindowGiven, &CommandLineOptions::initWindow},
    {"--input_script", &CommandLineOptions::inputScriptGiven, &CommandLineOptions::inputScript},
    {"--record_input", &CommandLineOptions::recordInputGiven, &CommandLineOptions::recordInput},
    {"--demo", &CommandLineOptions::demoGiven, &CommandLineOptions::demo},
    {"--stills", &CommandLineOptions::stillsGiven, &CommandLineOptions::stills},
    {"--records", &CommandLineOptions::recordsGiven, &CommandLineOptions::records},
    {"--write_demo", &CommandLineOptions::writeDemoGiven, &CommandLineOptions::writeDemo},
};

const TextOption* findTextOption(const char* argument) {
    for (const TextOption& option : textOptions) {
        if (std::strcmp(argument, option.name) == 0) {
            return &option;
        }
    }
    return nullptr;
}

} // namespace

bool parseCaveSeed(const char* text, std::uint32_t& seed) {
    // Digits only: "12abc", "-1" or " 7" are no seed a player meant.
    std::uint64_t value = 0;
    if (text == nullptr || *text == '\0') {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || c - text >= 10) {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(*c - '0');
    }
    if (value > 0xFFFFFFFFull) {
        return false;
    }
    seed = static_cast<std::uint32_t>(value);
    return true;
}

CommandLineOptions parseCommandLine(int argc, char** argv) {
    CommandLineOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) {
            continue;
        }
        // The next argument, or null when this one is the last: an option without a value is ignored.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (const TextOption* text = findTextOption(argument)) {
            if (value != nullptr) {
                options.*text->given = true;
                options.*text->value = value;
            }
        } else if (std::strcmp(argument, "--run_headless") == 0) {
            options.runHeadless = true;
        } else if (std::strcmp(argument, "--fixed_dt") == 0) {
            if (value != nullptr) {
                float seconds = 0.0f;
                if (parseSeconds(value, seconds)) {
                    options.fixedDtGiven = true;
                    options.fixedDt = seconds;
                } else {
                    std::cout << "ERROR: Ignoring --fixed_dt '" << value
                              << "': it needs a positive number of seconds, at least 0.000001." << std::endl;
                }
            }
        } else if (std::strcmp(argument, "--record_video") == 0) {
            if (value != nullptr) {
                options.recordVideoGiven = true;
                options.recordVideo = value;
            }
        } else if (std::strcmp(argument, "--seed") == 0) {
            if (value != nullptr) {
                options.seedGiven = true;
                if (!parseCaveSeed(value, options.seed)) {
                    options.badSeed = value;
                }
            }
        } else if (std::strcmp(argument, "--benchmark") == 0) {
            options.benchmark = true;
        } else if (std::strcmp(argument, "--mute") == 0) {
            options.mute = true;
        } else if (std::strcmp(argument, "--log_sound") == 0) {
            options.logSound = true;
        } else if (std::strcmp(argument, "--help") == 0) {
            options.help = true;
        } else if (std::strcmp(argument, "--version") == 0) {
            options.version = true;
        }
    }
    return options;
}

std::string windowSettingsFile(const CommandLineOptions& options) {
    return options.initWindowGiven ? options.initWindow : std::string(windowSettingsPath);
}

std::string cameraSettingsPath(const CommandLineOptions& options) {
    return options.initCameraGiven ? options.initCamera : std::string(defaultCameraSettingsPath);
}

std::string rendererSettingsPath(const CommandLineOptions& options) {
    return options.initRendererGiven ? options.initRenderer : std::string(defaultRendererSettingsPath);
}

namespace {

// Debian builds its INI reader with lines of at most this many bytes: it reads a longer line in
// pieces, and the tail of a long comment became a setting of its own ("width = 400" took effect).
constexpr std::size_t longestSettingsLine = 199;
// Settings files are a few kilobytes; a larger one is no settings file, and is not read into memory.
constexpr std::size_t largestSettingsFile = std::size_t(1) << 20;

// Reads the file whole; false, with the reason when one helps, when it cannot be read or is too large.
bool loadSettingsText(const std::string& locatedPath, std::string& raw, std::string& failure) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(locatedPath.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        return false;
    }
    raw.assign(largestSettingsFile + 1, '\0');
    raw.resize(std::fread(raw.data(), 1, raw.size(), file.get()));
    if (std::ferror(file.get())) {
        return false;
    }
    if (raw.size() > largestSettingsFile) {
        failure = "it is larger than 1 MiB";
        return false;
    }
    return true;
}

} // namespace

std::string readableSettingsText(std::string_view raw, const std::string& path, std::ostream& report) {
    std::string text;
    text.reserve(raw.size());
    int lineNumber = 0;
    for (std::size_t start = 0; start < raw.size();) {
        ++lineNumber;
        const std::size_t end = std::min(raw.find('\n', start), raw.size());
        const std::string_view line = raw.substr(start, end - start);
        // A line break of "\r\n" ends in the reader's whitespace either way.
        const std::size_t measured = !line.empty() && line.back() == '\r' ? line.size() - 1 : line.size();
        if (measured > longestSettingsLine) {
            report << "ERROR: " << path << ": line " << lineNumber << " is longer than "
                   << longestSettingsLine << " bytes; the whole line is ignored." << std::endl;
        } else {
            text += line.substr(0, line.find('\0'));
        }
        if (end < raw.size()) {
            text += '\n';
        }
        start = end + 1;
    }
    return text;
}

INIReader openLocatedSettingsFile(const std::string& locatedPath, const std::string& path) {
    std::string raw;
    std::string failure;
    if (!locatedPath.empty() && loadSettingsText(locatedPath, raw, failure)) {
        const std::string text = readableSettingsText(raw, path, std::cout);
        // A positive parse error names the first line the parser rejected; the good lines still count.
        return INIReader(text.data(), text.size());
    }
    std::cout << "ERROR: Failed to load '" << path << "'" << (failure.empty() ? "" : ": " + failure)
              << ". Using default values instead." << std::endl;
    return INIReader("", 0);
}

INIReader openSettingsFile(const std::string& path) {
    return openLocatedSettingsFile(locateAsset(path), path);
}

WindowSettings readWindowSettings(const INIReader& reader, std::ostream& report, const std::string& path) {
    WindowSettings settings;
    // X cannot make a window past 32767 pixels (the library crashes trying) and drivers refuse
    // framebuffers past their limit: a side beyond the bound is replaced, not attempted. A size of
    // 0 or less is left to window creation, which reports it and stops.
    const auto side = [&](const char* key, int fallback) {
        const int value = lookupInt(reader, "window", key, fallback);
        if (value <= maxWindowSide) {
            return value;
        }
        const std::string text = reader.Get("window", key, "");
        report << "ERROR: " << path << ": " << key << " = " << printableText(text.substr(0, text.find('\n')))
               << " is larger than " << maxWindowSide
               << " pixels, the largest window side the game asks for. "
               << "Using the default " << fallback << " instead." << std::endl;
        return fallback;
    };
    settings.width = side("width", settings.width);
    settings.height = side("height", settings.height);
    settings.refreshRate = lookupInt(reader, "window", "refresh_rate", settings.refreshRate);
    settings.fullscreen = reader.GetBoolean("window", "fullscreen", settings.fullscreen);
    settings.title = reader.Get("window", "title", settings.title);
    settings.vsync = reader.GetBoolean("window", "vsync", settings.vsync);
    settings.maxFps = lookupInt(reader, "window", "max_fps", settings.maxFps);
    settings.rawMouse = reader.GetBoolean("window", "raw_mouse", settings.rawMouse);
    const WrittenReal idle = writtenReal(reader, "window", "attract_idle_seconds");
    if (idle.converts) {
        if (std::isfinite(idle.number) && idle.number >= 0.0 && idle.number <= FLT_MAX) {
            settings.attractIdleSeconds = static_cast<float>(idle.number);
        } else {
            reportUnusable(report, path, "attract_idle_seconds", idle.text,
                           "is not a number of seconds of 0 or more", settings.attractIdleSeconds);
        }
    }
    const WrittenReal textScale = writtenReal(reader, "ui", "text_scale");
    if (textScale.converts) {
        if (textScale.number >= minTextScale && textScale.number <= maxTextScale) {
            settings.textScale = static_cast<float>(textScale.number);
        } else {
            reportUnusable(report, path, "text_scale", textScale.text, "is not a text size from 0.75 to 2",
                           settings.textScale);
        }
    }
    settings.captions = reader.GetBoolean("ui", "captions", settings.captions);
    CueSettings& cues = settings.cues;
    cues.keyGlint = reader.GetBoolean("cues", "key_glint", cues.keyGlint);
    cues.keyChime = reader.GetBoolean("cues", "key_chime", cues.keyChime);
    cues.mapMarks = reader.GetBoolean("cues", "map_marks", cues.mapMarks);
    cues.lockedDoorPrompt = reader.GetBoolean("cues", "locked_door_prompt", cues.lockedDoorPrompt);
    const std::string mapSize = reader.Get("cues", "minimap_size", "small");
    cues.minimapSize = mapSize == "large" ? MinimapSize::Large : MinimapSize::Small;
    return settings;
}

CameraSettings readCameraSettings(const INIReader& reader, const std::string& path, std::ostream& report) {
    const CameraSettings defaults;
    CameraSettings settings;
    const auto anything = [](float) { return true; };
    // Values that would make the projection degenerate or the view NaN, and so a blank game.
    // Below a thousandth of a degree the projection's scale overflows the float.
    settings.fov = cameraReal(reader, path, "fov", defaults.fov, report,
                              "is not a field of view of at least 0.001 and below 180 degrees",
                              [](float fov) { return fov >= 0.001f && fov < 180.0f; });
    settings.nearPlane = cameraReal(reader, path, "near", defaults.nearPlane, report,
                                    "is not a distance above 0", [](float near) { return near > 0.0f; });
    std::ostringstream beyondNear;
    beyondNear << "is not beyond near (" << settings.nearPlane << ") with a finite projection";
    // The projection holds 2 * far * near: two huge planes overflow it.
    settings.farPlane = cameraReal(
        reader, path, "far", defaults.farPlane, report, beyondNear.str().c_str(), [&settings](float far) {
            return far > settings.nearPlane && std::isfinite(2.0f * far * settings.nearPlane);
        });
    if (settings.farPlane <= settings.nearPlane) {
        // The far plane is the default by now, and the near plane lies beyond it.
        std::ostringstream beforeFar;
        beforeFar << "is not closer than far (" << settings.farPlane << ")";
        reportUnusable(report, path, "near", writtenReal(reader, "camera", "near").text, beforeFar.str(),
                       defaults.nearPlane);
        settings.nearPlane = defaults.nearPlane;
    }
    settings.yaw = cameraReal(reader, path, "yaw", defaults.yaw, report, "", anything);
    settings.pitch = cameraReal(reader, path, "pitch", defaults.pitch, report, "", anything);
    std::ostringstream sensitivityRule;
    sensitivityRule << "is not between " << -maxSensitivity << " and " << maxSensitivity
                    << " degrees per pixel";
    settings.sensitivity =
        cameraReal(reader, path, "sensitivity", defaults.sensitivity, report, sensitivityRule.str().c_str(),
                   [](float degrees) { return std::fabs(degrees) <= maxSensitivity; });
    settings.invertY = reader.GetBoolean("camera", "invert_y", settings.invertY);
    const std::string shake = reader.Get("camera", "shake", "");
    ShakeLevel level = ShakeLevel::Full;
    if (!shake.empty() && !parseShakeLevel(shake, level)) {
        report << "ERROR: " << path << ": shake = " << shake.substr(0, shake.find('\n'))
               << " is not full, half or off. Using the default full instead." << std::endl;
    }
    settings.shake = shakeScale(level);
    return settings;
}

RendererSettings readRendererSettings(const INIReader& reader) {
    RendererSettings settings;
    settings.wireframe = reader.GetBoolean("renderer", "wireframe", settings.wireframe);
    settings.backfaceCulling = reader.GetBoolean("renderer", "backface_culling", settings.backfaceCulling);
    settings.drawNormals = reader.GetBoolean("renderer", "normals", settings.drawNormals);
    settings.drawTexcoords = reader.GetBoolean("renderer", "texcoords", settings.drawTexcoords);
    settings.depthTest = reader.GetBoolean("renderer", "depthtest", settings.depthTest);
    settings.normalMapping = reader.GetBoolean("renderer", "normal_mapping", settings.normalMapping);
    parseQuality(reader.Get("renderer", "quality", qualityName(settings.quality)), settings.quality);
    const float scale = lookupFloat(reader, "renderer", "render_scale", settings.renderScale);
    if (scale >= minRenderScale && scale <= maxRenderScale) {
        settings.renderScale = scale;
    }
    const int fps = lookupInt(reader, "renderer", "target_fps", settings.targetFps);
    if (fps >= 0 && fps <= 1000) {
        settings.targetFps = fps;
    }
    const float brightness = lookupFloat(reader, "renderer", "brightness", settings.brightness);
    if (brightness >= 0.5f && brightness <= 2.0f) {
        settings.brightness = brightness;
    }
    return settings;
}

AudioSettings readAudioSettings(const INIReader& reader) {
    AudioSettings settings;
    settings.enabled = reader.GetBoolean("audio", "enabled", settings.enabled);
    settings.masterVolume = lookupVolume(reader, "master_volume", settings.masterVolume);
    settings.effectsVolume = lookupVolume(reader, "effects_volume", settings.effectsVolume);
    settings.ambienceVolume = lookupVolume(reader, "ambience_volume", settings.ambienceVolume);
    settings.mute = reader.GetBoolean("audio", "mute", settings.mute);
    return settings;
}

std::string alignedColumns(const std::vector<HelpRow>& rows, const std::string& indent) {
    std::size_t widest = 0;
    for (const HelpRow& row : rows) {
        widest = std::max(widest, row.left.size());
    }
    std::string text;
    for (const HelpRow& row : rows) {
        text += indent + row.left + std::string(widest + 2 - row.left.size(), ' ') + row.right + "\n";
    }
    return text;
}

std::string helpText(const std::string& programName) {
    const std::size_t slash = programName.find_last_of("/\\");
    const std::string shownName =
        printableText(slash == std::string::npos ? programName : programName.substr(slash + 1), 60);
    const WindowSettings window;
    const CameraSettings camera;
    const RendererSettings renderer;
    const AudioSettings audio;
    const KeyBindings keys = defaultKeyBindings();
    auto setting = [](const char* key, const std::string& value, const char* meaning) {
        return HelpRow{std::string(key) + " = " + value, meaning};
    };

    std::vector<HelpRow> controls;
    for (const BoundAction& action : boundActions) {
        controls.push_back(setting(action.settingsKey, keyNameOf(keys.*action.member), action.meaning));
    }

    std::ostringstream out;
    out << "Usage: " << (shownName.empty() ? std::string("pellix") : shownName) << " [options]\n"
        << "\n"
        << "Options:\n"
        << alignedColumns(
               {
                   {"--run_headless", "write every playing frame to a PPM picture instead of showing it"},
                   {"--filename NAME", "base name of those pictures (default: screenshot)"},
                   {"--init_camera PATH",
                    std::string("camera settings file instead of ") + defaultCameraSettingsPath},
                   {"--init_renderer PATH",
                    std::string("renderer settings file instead of ") + defaultRendererSettingsPath},
                   {"--init_window PATH",
                    std::string("window settings file instead of ") + windowSettingsPath},
                   {"--input_script FILE", "replay the input events written in FILE"},
                   {"--record_input FILE", "write the player's input events to FILE, for replaying later"},
                   {"--demo FILE", std::string("start a run at once, play the demo FILE in it (") +
                                       attractDemoPath + " is the shipped escape), then end"},
                   {"--seed N", "play the cave generated from N, proven winnable first (0: the shipped cave)"},
                   {"--write_demo FILE", "write the proven escape of the chosen cave to FILE as a demo, then end"},
                   {"--stills FOLDER", "save pictures of a run's start, each key and the escape in FOLDER"},
                   {"--fixed_dt SECONDS",
                    "advance the game clock by SECONDS every frame (at least 0.000001)"},
                   {"--benchmark", "print frame-time figures when the game ends"},
                   {"--record_video FILE",
                    "record every frame shown to FILE (.mp4, .webm or .gif) with ffmpeg"},
                   {"--records FILE", "keep the best escapes in FILE instead of the data folder's"},
                   {"--mute", "no sound, whatever the audio settings say"},
                   {"--log_sound", "write a line for every sound cue, timed by the mix's clock"},
                   {"--help", "print this text and exit"},
                   {"--version", "print the game's version and exit"},
               },
               "  ")
        << "An option's value is the argument after it. Unknown arguments are ignored.\n"
        << "\n"
        << "Settings files, shipped with the game's data (found from the executable's folder upward,\n"
        << "or in share/tobolt-pellix when installed). Your own changes, made in Options, are kept in\n"
        << "$XDG_CONFIG_HOME/tobolt-pellix/ (~/.config/tobolt-pellix/) and read over them key by key.\n"
        << "A missing file or key keeps the default shown here.\n"
        << "\n"
        << "  " << windowSettingsPath << ", section [window]\n"
        << alignedColumns(
               {
                   setting("width", std::to_string(window.width),
                           "window width in pixels (shrunk to fit the screen)"),
                   setting("height", std::to_string(window.height), "window height in pixels"),
                   setting("refresh_rate", std::to_string(window.refreshRate),
                           "refresh rate in Hz (full screen)"),
                   setting("fullscreen", boolText(window.fullscreen),
                           "full screen on the primary monitor (Alt+Enter switches)"),
                   setting("title", window.title, "window title"),
                   setting("vsync", boolText(window.vsync),
                           "wait for the screen's refresh before showing a frame"),
                   setting("max_fps", std::to_string(window.maxFps), "frames per second at most (0: no cap)"),
                   setting("raw_mouse", boolText(window.rawMouse),
                           "unaccelerated mouse look where the system has it"),
                   setting("attract_idle_seconds", realText(window.attractIdleSeconds),
                           "seconds idle on the title before the demo plays (0: never)"),
               },
               "    ")
        << "  same file, section [ui]\n"
        << alignedColumns(
               {
                   setting("text_scale", realText(window.textScale),
                           "size of every text, 0.75 to 2 (small windows keep a readable floor)"),
                   setting("captions", boolText(window.captions),
                           "write the tremor, door and key sounds on screen"),
               },
               "    ")
        << "\n"
        << "  " << defaultCameraSettingsPath << ", section [camera]\n"
        << alignedColumns(
               {
                   setting("fov", realText(camera.fov), "vertical field of view in degrees"),
                   setting("near", realText(camera.nearPlane), "near clipping plane in metres"),
                   setting("far", realText(camera.farPlane), "far clipping plane in metres"),
                   setting("yaw", realText(camera.yaw), "initial yaw in degrees"),
                   setting("pitch", realText(camera.pitch), "initial pitch in degrees"),
                   setting("sensitivity", realText(camera.sensitivity), "mouse look, degrees per pixel"),
                   setting("invert_y", boolText(camera.invertY), "moving the mouse up looks down"),
               },
               "    ")
        << "\n"
        << "  " << defaultRendererSettingsPath << ", section [renderer]\n"
        << alignedColumns(
               {
                   setting("wireframe", boolText(renderer.wireframe), "draw the cave in lines (F1 toggles)"),
                   setting("backface_culling", boolText(renderer.backfaceCulling),
                           "skip faces turned away (F2 toggles)"),
                   setting("normals", boolText(renderer.drawNormals), "show surface normals (L toggles)"),
                   setting("texcoords", boolText(renderer.drawTexcoords),
                           "show texture coordinates (T toggles)"),
                   setting("depthtest", boolText(renderer.depthTest), "depth testing of the cave"),
                   setting("normal_mapping", boolText(renderer.normalMapping), "normal maps (N toggles)"),
                   setting("quality", qualityName(renderer.quality),
                           "full, fast, or auto (fast on a software renderer)"),
                   setting("render_scale", realText(renderer.renderScale),
                           "fast: the scene at this share of the window, 0.25 to 1"),
                   setting("target_fps", std::to_string(renderer.targetFps),
                           "fast: frames per second to hold by lowering the scale (0: fixed scale)"),
                   setting("brightness", realText(renderer.brightness),
                           "a factor on the picture's exposure, 0.5 to 2 (1: as designed)"),
               },
               "    ")
        << "\n"
        << "  " << audioSettingsPath << ", section [audio]\n"
        << alignedColumns(
               {
                   setting("enabled", boolText(audio.enabled), "sound on (off: the game is silent)"),
                   setting("master_volume", realText(audio.masterVolume), "gain of every sound, 0 to 1"),
                   setting("effects_volume", realText(audio.effectsVolume),
                           "steps, keys, door, tremors, screens (times master)"),
                   setting("ambience_volume", realText(audio.ambienceVolume),
                           "torches, lantern, the title's cave (times master)"),
               },
               "    ")
        << "\n"
        << "  " << controlsSettingsPath << ", section [controls] (GLFW key names: W, SPACE, UP, F12, ...)\n"
        << alignedColumns(controls, "    ");
    return out.str();
}
