/*
 * Lays out a temporary project tree around a copy of the game and launches it from its own folder.
 * The constructor links top-level asset entries whole, and start() builds a fresh command line and
 * environment each time, so one tree can serve several runs.
 */
#include "support/game_tree.h"

#include <filesystem>

namespace fs = std::filesystem;

GameTree::GameTree() {
    tree.write("CMakeLists.txt", "# project root marker\n");
    game = tree.copyExecutable(PELLIX_EXECUTABLE, "build/release/bin/pellix");
    runDirectory = tree.path("build/release/bin");

    const fs::path assets = fs::path(PELLIX_SOURCE_DIR) / "assets";
    fs::create_directories(tree.path("assets"));
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(assets, error)) {
        // Were settings linked too, a test writing its own settings file would write through the
        // link into the checkout.
        if (entry.path().filename() != "settings") {
            fs::create_directory_symlink(entry.path(),
                                         tree.path("assets/" + entry.path().filename().string()), error);
        }
    }
}

std::unique_ptr<ChildProcess> GameTree::start(const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environment,
                                              bool keepInputOpen) const {
    std::vector<std::string> command = {game};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::string> variables = gameEnvironment();
    // Appended last so that the caller's values override earlier ones.
    variables.insert(variables.end(), environment.begin(), environment.end());
    return std::make_unique<ChildProcess>(command, runDirectory, variables, keepInputOpen);
}
