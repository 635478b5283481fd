/*
 * Builds a throwaway project tree around a copy of the real game and launches that copy. The
 * constructor lays down the root marker, the executable and the window settings; asset links come
 * from a separate call, after which a test may remove or swap single assets. Both ways of
 * launching put the copy's path ahead of the caller's arguments and start from gameEnvironment().
 * Cleanup has two stages: the destructor here drops the symbolic links, then the tree member
 * deletes what is left.
 */
#include "support/game_sandbox.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

std::string projectAssetPath(const std::string& relative) {
    return std::string(PELLIX_SOURCE_DIR) + "/assets/" + relative;
}

GameSandbox::GameSandbox(int width, int height, const std::string& windowSettings)
    : width(width), height(height) {
    tree.write("CMakeLists.txt", "# project root marker\n");
    game = tree.copyExecutable(PELLIX_EXECUTABLE, "build/game/bin/pellix");
    gameFolder = tree.path("build/game/bin");
    // The extra settings go last so that they still fall inside the [window] section.
    tree.write("assets/settings/window_pellix.ini", "[window]\nwidth = " + std::to_string(width) +
                                                        "\nheight = " + std::to_string(height) + "\n" +
                                                        windowSettings);
}

GameSandbox::~GameSandbox() {
    std::error_code error;
    // TempTree's destructor adds owner permissions to the entries it walks, and fs::permissions
    // follows links, so a link left here would change the mode of a project file. The links are
    // collected first because removing entries during the walk could disturb the iterator.
    std::vector<fs::path> links;
    for (auto it = fs::recursive_directory_iterator(tree.root(), error); !error && it != fs::end(it);
         it.increment(error)) {
        if (it->is_symlink()) {
            links.push_back(it->path());
        }
    }
    for (const fs::path& link : links) {
        fs::remove(link, error);
    }
}

void GameSandbox::linkAllAssets() {
    for (const char* folder : {"shaders", "fonts", "meshes", "textures", "sounds", "demos"}) {
        const fs::path source = projectAssetPath(folder);
        const fs::path target = tree.makeDirectory(std::string("assets/") + folder);
        for (const auto& entry : fs::directory_iterator(source)) {
            // Subfolders are not descended into; only files directly inside each folder get a
            // link.
            if (entry.is_regular_file()) {
                fs::create_symlink(entry.path(), target / entry.path().filename());
            }
        }
    }
    // create_symlink makes no parent folders: assets/settings exists already because the
    // constructor wrote the window settings there. It also throws on an existing name, so this
    // method can run only once per tree.
    for (const char* file :
         {"settings/camera_front.ini", "settings/audio_standard.ini", "settings/controls_standard.ini"}) {
        fs::create_symlink(projectAssetPath(file), tree.path(std::string("assets/") + file));
    }
    // The whole picture whatever the renderer: runs compare pictures and replay demos exactly.
    tree.write("assets/settings/renderer_standard.ini", "[renderer]\nquality = full\n");
}

void GameSandbox::removeAsset(const std::string& relative) {
    fs::remove(tree.path("assets/" + relative));
}

void GameSandbox::replaceAsset(const std::string& relative, const std::string& source) {
    const std::string target = tree.path("assets/" + relative);
    // The link itself has to go first: copy_file refuses an existing target, and overwriting
    // through the link would change the project's own asset.
    fs::remove(target);
    fs::copy_file(source, target);
}

std::string GameSandbox::copyProjectAsset(const std::string& relative, const std::string& destination) {
    const std::string target = tree.path(destination);
    fs::create_directories(fs::path(target).parent_path());
    fs::copy_file(projectAssetPath(relative), target, fs::copy_options::overwrite_existing);
    return target;
}

ProcessResult GameSandbox::run(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                               std::chrono::milliseconds timeout,
                               const std::vector<std::string>& environment) const {
    std::vector<std::string> command{game};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::string> fullEnvironment = gameEnvironment();
    // The child applies entries in order, so the caller's value wins when both lists name the same
    // variable.
    fullEnvironment.insert(fullEnvironment.end(), environment.begin(), environment.end());
    return runProcess(command, workingDirectory.empty() ? gameFolder : workingDirectory, timeout,
                      fullEnvironment);
}

std::unique_ptr<ChildProcess> GameSandbox::start(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{game};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The caller owns the run: destroying the returned object kills a game that is still going.
    return std::make_unique<ChildProcess>(command, gameFolder, gameEnvironment());
}
