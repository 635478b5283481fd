#include "app/settings.h"

#include "app/key_bindings.h"
#include "framework/asset_locator.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

const char* const windowSettingsPath = "assets/settings/window_pellix.ini";
const char* const defaultCameraSettingsPath = "assets/settings/camera_front.ini";
const char* const defaultRendererSettingsPath = "assets/settings/renderer_standard.ini";
const char* const controlsSettingsPath = "assets/settings/controls_standard.ini";

namespace {

// A positive, finite number of seconds written out in full ("0.016" yes, "16ms" or "-1" no).
bool parseSeconds(const char* text, float& seconds) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0 || value > FLT_MAX) {
        return false;
    }
    seconds = static_cast<float>(value);
    return true;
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

float lookupFloat(const INIReader& reader, const char* section, const char* key, float fallback) {
    const double value = reader.GetReal(section, key, fallback);
    // "nan" and "inf" convert, but no camera value means anything then.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        return fallback;
    }
    return static_cast<float>(value);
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

CommandLineOptions parseCommandLine(int argc, char** argv) {
    CommandLineOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) {
            continue;
        }
        // The next argument, or null when this one is the last: an option without a value is ignored.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(argument, "--run_headless") == 0) {
            options.runHeadless = true;
        } else if (std::strcmp(argument, "--filename") == 0) {
            if (value != nullptr) {
                options.filenameGiven = true;
                options.filename = value;
            }
        } else if (std::strcmp(argument, "--init_camera") == 0) {
            if (value != nullptr) {
                options.initCameraGiven = true;
                options.initCamera = value;
            }
        } else if (std::strcmp(argument, "--init_renderer") == 0) {
            if (value != nullptr) {
                options.initRendererGiven = true;
                options.initRenderer = value;
            }
        } else if (std::strcmp(argument, "--input_script") == 0) {
            if (value != nullptr) {
                options.inputScriptGiven = true;
                options.inputScript = value;
            }
        } else if (std::strcmp(argument, "--record_input") == 0) {
            if (value != nullptr) {
                options.recordInputGiven = true;
                options.recordInput = value;
            }
        } else if (std::strcmp(argument, "--fixed_dt") == 0) {
            if (value != nullptr) {
                float seconds = 0.0f;
                if (parseSeconds(value, seconds)) {
                    options.fixedDtGiven = true;
                    options.fixedDt = seconds;
                } else {
                    std::cout << "ERROR: Ignoring --fixed_dt '" << value
                              << "': it needs a positive number of seconds." << std::endl;
                }
            }
        } else if (std::strcmp(argument, "--benchmark") == 0) {
            options.benchmark = true;
        } else if (std::strcmp(argument, "--help") == 0) {
            options.help = true;
        }
    }
    return options;
}

std::string cameraSettingsPath(const CommandLineOptions& options) {
    return options.initCameraGiven ? options.initCamera : std::string(defaultCameraSettingsPath);
}

std::string rendererSettingsPath(const CommandLineOptions& options) {
    return options.initRendererGiven ? options.initRenderer : std::string(defaultRendererSettingsPath);
}

INIReader openLocatedSettingsFile(const std::string& locatedPath, const std::string& path) {
    if (!locatedPath.empty()) {
        INIReader reader(locatedPath);
        // A negative result means the file did not open; a positive one names the first line the
        // parser rejected, and the good lines still count.
        if (reader.ParseError() >= 0) {
            return reader;
        }
    }
    std::cout << "ERROR: Failed to load '" << path << "'. Using default values instead." << std::endl;
    return INIReader("", 0);
}

INIReader openSettingsFile(const std::string& path) {
    return openLocatedSettingsFile(locateAsset(path), path);
}

WindowSettings readWindowSettings(const INIReader& reader) {
    WindowSettings settings;
    settings.width = lookupInt(reader, "window", "width", settings.width);
    settings.height = lookupInt(reader, "window", "height", settings.height);
    settings.refreshRate = lookupInt(reader, "window", "refresh_rate", settings.refreshRate);
    settings.fullscreen = reader.GetBoolean("window", "fullscreen", settings.fullscreen);
    settings.title = reader.Get("window", "title", settings.title);
    settings.vsync = reader.GetBoolean("window", "vsync", settings.vsync);
    settings.maxFps = lookupInt(reader, "window", "max_fps", settings.maxFps);
    settings.rawMouse = reader.GetBoolean("window", "raw_mouse", settings.rawMouse);
    return settings;
}

CameraSettings readCameraSettings(const INIReader& reader) {
    CameraSettings settings;
    settings.fov = lookupFloat(reader, "camera", "fov", settings.fov);
    settings.nearPlane = lookupFloat(reader, "camera", "near", settings.nearPlane);
    settings.farPlane = lookupFloat(reader, "camera", "far", settings.farPlane);
    settings.yaw = lookupFloat(reader, "camera", "yaw", settings.yaw);
    settings.pitch = lookupFloat(reader, "camera", "pitch", settings.pitch);
    settings.sensitivity = lookupFloat(reader, "camera", "sensitivity", settings.sensitivity);
    settings.invertY = reader.GetBoolean("camera", "invert_y", settings.invertY);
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

std::string helpText() {
    const WindowSettings window;
    const CameraSettings camera;
    const RendererSettings renderer;
    const KeyBindings keys = defaultKeyBindings();
    auto setting = [](const char* key, const std::string& value, const char* meaning) {
        return HelpRow{std::string(key) + " = " + value, meaning};
    };

    std::vector<HelpRow> controls;
    for (const BoundAction& action : boundActions) {
        controls.push_back(setting(action.settingsKey, keyNameOf(keys.*action.member), action.meaning));
    }

    std::ostringstream out;
    out << "Usage: pellix [options]\n"
        << "\n"
        << "Options:\n"
        << alignedColumns(
               {
                   {"--run_headless", "write every playing frame to a PPM screenshot instead of showing it"},
                   {"--filename NAME", "base name of those screenshots (default: screenshot)"},
                   {"--init_camera PATH",
                    std::string("camera settings file instead of ") + defaultCameraSettingsPath},
                   {"--init_renderer PATH",
                    std::string("renderer settings file instead of ") + defaultRendererSettingsPath},
                   {"--input_script FILE", "replay the input events written in FILE"},
                   {"--record_input FILE", "write the player's input events to FILE, for replaying later"},
                   {"--fixed_dt SECONDS", "advance the game clock by SECONDS every frame"},
                   {"--benchmark", "print frame-time figures when the game ends"},
                   {"--help", "print this text and exit"},
               },
               "  ")
        << "An option's value is the argument after it. Unknown arguments are ignored.\n"
        << "\n"
        << "Settings files, searched from the executable's folder upward to the folder holding\n"
        << "CMakeLists.txt. A missing file or key keeps the default shown here.\n"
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
               },
               "    ")
        << "\n"
        << "  " << controlsSettingsPath << ", section [controls] (GLFW key names: W, SPACE, UP, F12, ...)\n"
        << alignedColumns(controls, "    ");
    return out.str();
}
