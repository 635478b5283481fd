#pragma once

#include "audio/audio_settings.h"
#include "render/camera.h"
#include "render/renderer_settings.h"
#include "render/ui_layout.h"
#include "world/player.h"
#include "world/wayfinding.h"

#include <INIReader.h>

#include <cstdint>

#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the command line asked for. An option's value is the argument after it; that argument is
// still looked at as an option itself, and an option with nothing after it is ignored.
struct CommandLineOptions {
    bool runHeadless = false;
    bool initCameraGiven = false;
    bool initRendererGiven = false;
    bool initWindowGiven = false;
    bool filenameGiven = false;
    std::string filename;
    std::string initCamera;
    std::string initRenderer;
    std::string initWindow;

    // Demos and timing runs.
    bool inputScriptGiven = false;
    std::string inputScript;
    bool recordInputGiven = false;
    std::string recordInput;
    bool fixedDtGiven = false;
    float fixedDt = 0.0f; // seconds per frame, only meaningful when fixedDtGiven
    bool benchmark = false;
    // A demo the game plays by itself: the run starts at once and the game ends with the demo.
    bool demoGiven = false;
    std::string demo;
    // Pictures of the window at a run's start, each key taken and the escape, into this folder.
    bool stillsGiven = false;
    std::string stills;
    bool recordVideoGiven = false;
    std::string recordVideo; // .mp4, .webm or .gif

    // Best escapes kept in this file instead of the one in the player's data folder (for tests).
    bool recordsGiven = false;
    std::string records;

    bool mute = false;     // no sound whatever the audio settings say
    bool logSound = false; // a line per sound cue with the mix's clock, to check recordings

    // The cave: 0 the shipped one, any other number a cave generated from it and proven winnable.
    bool seedGiven = false;
    std::uint32_t seed = 0;
    std::string badSeed; // the text of a --seed that is no such number, to refuse the run with
    // The proven escape of the chosen cave written as a demo file; the game then ends.
    bool writeDemoGiven = false;
    std::string writeDemo;

    bool help = false;
    bool version = false;
};

struct WindowSettings {
    int width = defaultWindowWidth;
    int height = defaultWindowHeight;
    int refreshRate = 60;
    bool fullscreen = false;
    std::string title = "Tobolt Pellix";
    // [level] cave: the cave the title starts with (classic, new, daily or a seed).
    std::string cave = "classic";
    bool vsync = true;    // wait for the screen's refresh before showing a frame
    int maxFps = 0;       // frames per second at most; 0 = no cap
    bool rawMouse = true; // unaccelerated mouse motion while playing, where the window system has it
    // Seconds without input on the title screen before the shipped demo plays as a preview; 0 = never.
    float attractIdleSeconds = 30.0f;
    // Section [ui] of the same file. Every text's size times this (minTextScale .. maxTextScale);
    // small windows keep a readable floor whatever it is.
    float textScale = defaultTextScale;
    // Sound cues that carry meaning (tremor, door, key) also written on screen.
    bool captions = true;
    // A small dot at the screen's centre while playing.
    bool crosshair = false;
    // Section [cues]: the ways to find the keys and the door.
    CueSettings cues;
};

struct CameraSettings {
    float fov = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float sensitivity = tuning::defaultSensitivity; // degrees of turn per pixel of mouse motion
    bool invertY = false;
    // Comfort: the share of the tremor's shake and of the lantern's sway with the walk (1, 0.5 or 0).
    float shake = 1.0f;

    LookSettings look() const { return {yaw, pitch, sensitivity, invertY}; }
};

// The smallest --fixed_dt: shorter steps are lost to the precision of the float clock.
constexpr double minFixedDt = 1e-6;
// Window sides beyond this are replaced by the default: it is the framebuffer limit of common
// drivers (Mesa's llvmpipe among them) and lies well inside X's limit of 32767.
constexpr int maxWindowSide = 16384;
// Mouse look beyond a quarter turn per pixel is no setting anyone means.
constexpr float maxSensitivity = 90.0f;

extern const char* const windowSettingsPath;
// The demo the title screen plays when left alone, found by the asset search.
extern const char* const attractDemoPath;
extern const char* const defaultCameraSettingsPath;
extern const char* const defaultRendererSettingsPath;
extern const char* const audioSettingsPath;
extern const char* const controlsSettingsPath;

CommandLineOptions parseCommandLine(int argc, char** argv);
// A cave's seed as a player types it: 0 to 4294967295 in decimal digits, nothing else.
bool parseCaveSeed(const char* text, std::uint32_t& seed);

// The settings files the command line chose.
std::string windowSettingsFile(const CommandLineOptions& options);
std::string cameraSettingsPath(const CommandLineOptions& options);
std::string rendererSettingsPath(const CommandLineOptions& options);

// Finds `path` with the asset search and parses it. A file that is missing or cannot be opened
// gets one line on standard output and an empty reader, so every lookup gives its default. A file
// the search finds at several places gives an empty reader and the lines to stop on in `problem`.
INIReader openSettingsFile(const std::string& path, std::string& problem);
// The same once the search is done: `locatedPath` is its result ("" when nothing was found),
// `path` the name the player wrote, which is what the message shows.
INIReader openLocatedSettingsFile(const std::string& locatedPath, const std::string& path);

// Debian builds its INI reader with lines of at most this many bytes: it reads a longer line in
// pieces, and the tail of a long comment became a setting of its own ("width = 400" took effect).
constexpr std::size_t longestSettingsLine = 199;
// Settings files are a few kilobytes; a larger one is no settings file, and is not read into memory.
constexpr std::size_t largestSettingsFile = std::size_t(1) << 20;

// The one way every settings file is read, shipped, the player's or named on the command line: a
// regular file only (a FIFO is not waited on), of at most largestSettingsFile bytes. False when it
// cannot be read; `why` then says why where it helps ("it is larger than 1 MiB"), or is empty.
bool loadSettingsFile(const std::string& path, std::string& raw, std::string& why);
// The line for a file loadSettingsFile did not read ("" `why` for one that is not there).
void reportSettingsNotLoaded(std::ostream& report, const std::string& path, const std::string& why);

// A line the reader cannot take as written, and why ("is longer than 199 bytes").
struct SettingsLineProblem {
    int line = 0;
    std::string why;
    bool tooLong = false;
};
// A settings file's text as the INI reader may take it: a leading UTF-8 byte-order mark dropped,
// each line cut at a NUL byte, and the lines the reader would misread left empty (their line break
// kept, so the reader's line numbers stay the file's): a line over longestSettingsLine bytes, which
// it would read in pieces, and an indented line after a setting, which it would join to that
// setting's value.
struct CheckedSettingsText {
    std::string text;
    std::vector<SettingsLineProblem> refused;
    int firstBadLine = 0;     // 0: none
    std::string firstProblem; // "line 3 is longer than 199 bytes"
    bool holdsNul = false;
};
CheckedSettingsText checkSettingsText(std::string_view raw);

// The same for a shipped or named file: each refused line gets one line on `report` naming the
// file and the line, and is ignored; the rest counts. openLocatedSettingsFile reads through it.
std::string readableSettingsText(std::string_view raw, const std::string& path, std::ostream& report);

// A value that converts but cannot work (a window side beyond maxWindowSide; a field of view
// outside (0, 180), a near plane not above 0, a far plane not beyond the near one, a number no
// float holds, a sensitivity beyond maxSensitivity, an idle time below 0 or no finite number) gets
// one line on `report` naming the file, key and value, and the default is used.
WindowSettings readWindowSettings(const INIReader& reader, std::ostream& report = std::cout,
                                  const std::string& path = windowSettingsPath);
CameraSettings readCameraSettings(const INIReader& reader,
                                  const std::string& path = defaultCameraSettingsPath,
                                  std::ostream& report = std::cout);
RendererSettings readRendererSettings(const INIReader& reader,
                                      const std::string& path = defaultRendererSettingsPath,
                                      std::ostream& report = std::cout);
// A volume outside 0..1 is refused with one line and keeps its default.
AudioSettings readAudioSettings(const INIReader& reader, const std::string& path = audioSettingsPath,
                                std::ostream& report = std::cout);

// The --help text: every option and every settings file with its keys and defaults.
// programName is how the player started the game (its file name is shown in the usage line).
std::string helpText(const std::string& programName = "pellix");

// Two columns, the second starting at the same place on every line.
struct HelpRow {
    std::string left;
    std::string right;
};
std::string alignedColumns(const std::vector<HelpRow>& rows, const std::string& indent);
