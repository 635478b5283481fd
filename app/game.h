#pragma once

#include "app/settings.h"

struct GLFWwindow;

enum class AssemblyResult { Success, FontFailure, FrameworkFailure };

// The three points where the game meets the spine. assembleGame builds every long-lived object
// once the window and its context exist; runStateFrame draws and advances one frame of the
// current game state; releaseGame releases everything while the context is still current. The
// spine also calls releaseGame after a failed assembly, so it must cope with a partly built game.
AssemblyResult assembleGame(GLFWwindow* window, const CommandLineOptions& options,
                            const WindowSettings& windowSettings, const CameraSettings& cameraSettings,
                            RendererSettings& renderer);
void runStateFrame(GLFWwindow* window);
void releaseGame();
