#pragma once

#include "support/process.h"

#include <memory>
#include <string>
#include <vector>

// A project tree of its own for running the real game: the CMakeLists.txt marker at the top,
// the game three levels below it as in a real build, and the project's fonts, meshes, shaders and
// textures linked in. No settings files: each test writes the ones it needs, so the game sees
// exactly those (and the checkout's own settings can never leak in).
class GameTree {
public:
    GameTree();

    TempTree& files() { return tree; }
    const std::string& executable() const { return game; }
    // The folder the game runs in (its own folder, where play.sh starts it too).
    const std::string& workingDirectory() const { return runDirectory; }

    // Starts the game with `arguments`; the environment is gameEnvironment() plus `environment`.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments = {},
                                        const std::vector<std::string>& environment = {},
                                        bool keepInputOpen = false) const;

private:
    TempTree tree;
    std::string game;
    std::string runDirectory;
};
