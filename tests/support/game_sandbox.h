#pragma once

#include "support/process.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// A project tree of its own for runs of the real game: the root marker, the game three folders down
// (so its fixed "../../../assets" paths reach the tree's assets), a small window, and links to the
// project's asset files, one copy of each so the asset search never meets a duplicate.
class GameSandbox {
public:
    // `windowSettings` adds lines to the [window] section (for example "max_fps = 4\n").
    explicit GameSandbox(int width = 320, int height = 200, const std::string& windowSettings = "");
    // Unlinks the asset links first: removing the tree must never touch the project's own files.
    ~GameSandbox();
    GameSandbox(const GameSandbox&) = delete;
    GameSandbox& operator=(const GameSandbox&) = delete;

    // Shaders, fonts, meshes, textures, sounds and demos file by file, the camera and audio settings, and
    // renderer settings that pin the full picture quality.
    void linkAllAssets();
    // `relative` is below assets/, e.g. "fonts/edo.ttf".
    void removeAsset(const std::string& relative);
    // Puts a copy of `source` in place of the asset.
    void replaceAsset(const std::string& relative, const std::string& source);
    // Copies a project asset to `destination` (relative to the tree's root); returns its full path.
    std::string copyProjectAsset(const std::string& relative, const std::string& destination);

    // Starts the game and returns at once, for tests that drive its window while it runs.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments) const;
    // Runs the game to its end; the working directory is the game's folder unless another is given.
    // `environment` ("NAME=value", or "NAME" to unset it) comes on top of the game's own.
    ProcessResult run(const std::vector<std::string>& arguments, const std::string& workingDirectory = "",
                      std::chrono::milliseconds timeout = std::chrono::minutes(8),
                      const std::vector<std::string>& environment = {}) const;

    TempTree tree;
    std::string game;       // the executable's copy
    std::string gameFolder; // where it lives and, by default, runs
    int width;
    int height;
};

// The project's own asset folder.
std::string projectAssetPath(const std::string& relative);
