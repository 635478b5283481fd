#pragma once

#include "render/camera.h"
#include "render/renderer_settings.h"
#include "world/player.h"

#include <INIReader.h>

#include <memory>
#include <string>
#include <vector>

// What the command line asked for. An option's value is the argument after it; that argument is
// still looked at as an option itself, and an option with nothing after it is ignored.
struct CommandLineOptions {
    bool runHeadless = false;
    bool initCameraGiven = false;
    bool initRendererGiven = false;
    bool filenameGiven = false;
    std::string filename;
    std::string initCamera;
    std::string initRenderer;

    // Demos and timing runs.
    bool inputScriptGiven = false;
    std::string inputScript;
    bool recordInputGiven = false;
    std::string recordInput;
    bool fixedDtGiven = false;
    float fixedDt = 0.0f; // seconds per frame, only meaningful when fixedDtGiven
    bool benchmark = false;

    bool help = false;
};

struct WindowSettings {
    int width = defaultWindowWidth;
    int height = defaultWindowHeight;
    int refreshRate = 60;
    bool fullscreen = false;
    std::string title = "Tobolt Pellix";
    bool vsync = true;    // wait for the screen's refresh before showing a frame
    int maxFps = 0;       // frames per second at most; 0 = no cap
    bool rawMouse = true; // unaccelerated mouse motion while playing, where the window system has it
};

struct CameraSettings {
    float fov = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float sensitivity = tuning::defaultSensitivity; // degrees of turn per pixel of mouse motion
    bool invertY = false;

    LookSettings look() const { return {yaw, pitch, sensitivity, invertY}; }
};

extern const char* const windowSettingsPath;
extern const char* const defaultCameraSettingsPath;
extern const char* const defaultRendererSettingsPath;
extern const char* const controlsSettingsPath;

CommandLineOptions parseCommandLine(int argc, char** argv);

// The settings files the command line chose.
std::string cameraSettingsPath(const CommandLineOptions& options);
std::string rendererSettingsPath(const CommandLineOptions& options);

// Finds `path` with the asset search and parses it. A file that is missing or cannot be opened
// gets one line on standard output and an empty reader, so every lookup gives its default.
INIReader openSettingsFile(const std::string& path);
// The same once the search is done: `locatedPath` is its result ("" when nothing was found),
// `path` the name the player wrote, which is what the message shows.
INIReader openLocatedSettingsFile(const std::string& locatedPath, const std::string& path);

WindowSettings readWindowSettings(const INIReader& reader);
CameraSettings readCameraSettings(const INIReader& reader);
RendererSettings readRendererSettings(const INIReader& reader);

// The --help text: every option and every settings file with its keys and defaults.
std::string helpText();

// Two columns, the second starting at the same place on every line.
struct HelpRow {
    std::string left;
    std::string right;
};
std::string alignedColumns(const std::vector<HelpRow>& rows, const std::string& indent);
