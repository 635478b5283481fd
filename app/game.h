#pragma once

#include "app/settings.h"

#include <string>

struct GLFWwindow;

enum class AssemblyResult { Success, FontFailure, FrameworkFailure };

// Exit status of a run refused before its window opens (a script that does not parse).
constexpr int refusedCommandLineStatus = 2;

// Before the window system starts: reads the input script and opens the input recording the
// command line asked for. On a problem writes one line ("FILE:LINE: what is wrong") and returns
// false; the spine then ends with refusedCommandLineStatus.
bool prepareGame(const CommandLineOptions& options);

// The three points where the game meets the spine. assembleGame builds every long-lived object
// once the window and its context exist; runStateFrame draws and advances one frame of the
// current game state; releaseGame releases everything while the context is still current. The
// spine also calls releaseGame after a failed assembly, so it copes with a partly built game.
AssemblyResult assembleGame(GLFWwindow* window, const CommandLineOptions& options,
                            const WindowSettings& windowSettings, const CameraSettings& cameraSettings,
                            RendererSettings& renderer, const AudioSettings& audioSettings);
// Right after the window system's events of a frame were polled: the frame's clock reading and
// the scripted input of this frame, which reaches the same callbacks as real events.
void afterEventPolling(GLFWwindow* window);
// True when the frame drew a picture to show; a still screen that nothing changed draws none.
bool runStateFrame(GLFWwindow* window);
// Before a frame's events: how long the loop may wait for them (0: poll). A still screen waits
// for input, a resize, an uncovered window or focus, and the title's preview when it is due.
double idleWaitSeconds();
// After a shown frame: sleeps off the rest of its share of a second under max_fps (the Options
// screen may change it).
void paceFrame();
void releaseGame();

// Exit status of a --demo run whose demo did not escape.
constexpr int demoNotEscapedStatus = 4;
// True unless the game played a demo with --demo and it did not escape.
bool demoEscaped();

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
// returned so that opening it fails with the usual message.
std::string resolveFixedAssetPath(const std::string& fixedPath);
