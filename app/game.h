#pragma once

#include "app/settings.h"

#include <string>

struct App;

enum class AssemblyResult { Success, FontFailure, FrameworkFailure, Failure };

// Exit status of a run refused before its window opens (a script that does not parse).
constexpr int refusedCommandLineStatus = 2;

// Before the window system starts: reads the input script and opens the input recording the
// command line asked for. On a problem writes one line ("FILE:LINE: what is wrong") and returns
// false; the spine then ends with refusedCommandLineStatus. A shipped file found twice leaves the
// lines to stop on in `failure` instead (status 1).
bool prepareGame(App& app, const CommandLineOptions& options, std::string& failure);

// The three points where the game meets the spine. assembleGame builds every long-lived object
// once the window and its context exist; runStateFrame (app/state_loop.h) draws and advances one
// frame of the current game state; releaseGame finishes what the run wrote (the video, the
// summaries) while the context is still current; the App's members then go in their order. On
// Failure `failure` holds the line to stop on (no level to play, targets that cannot be drawn into).
AssemblyResult assembleGame(App& app, const CommandLineOptions& options, const WindowSettings& windowSettings,
                            const CameraSettings& cameraSettings, const AudioSettings& audioSettings,
                            std::string& failure);
void releaseGame(App& app);

// "Title", "Playing", "Won", "Lost", "Quit".
const char* gameStateName(int state);
// The line a script leaves when the game ends: where the run stands and the states it went through.
// "Script finished: state Won, play time 83.4 s, keys 2/2, player at (125.9, 3.7, 41.2),
// states Title > Playing > Won"
struct ScriptOutcome {
    bool finished = false; // every event was fed; false when the window closed first
    int state = 0;
    float playTime = 0.0f;
    int keyCount = 0;
    float playerX = 0.0f, playerY = 0.0f, playerZ = 0.0f; // centre of the player's body
    std::string statePath;
};
std::string scriptSummary(const ScriptOutcome& outcome);

// The fonts and meshes are opened by fixed paths relative to the working directory. When such a
// path does not exist, the same file is looked up with the asset search (the path without its
// leading "../" parts), so the game starts from any folder; found nowhere, the fixed path is
// returned so that opening it fails with the usual message. A search that finds the file at several
// places (or cannot start) returns the fixed path too, with the lines to stop on in `problem`.
std::string resolveFixedAssetPath(const std::string& fixedPath, std::string& problem);
