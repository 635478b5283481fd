/*
 * Works out where the player's settings and data live from environment variables, with a folder
 * under HOME as the fallback. It only builds paths and creates nothing.
 */
#include "framework/user_folders.h"

#include <cstdlib>

namespace {

const char* const gameFolderName = "/tobolt-pellix";

std::string baseFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    // An empty value fails this test too and falls through to HOME.
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return "";
    }
    return std::string(home) + underHome;
}

} // namespace

std::string configHome() {
    return baseFolder("XDG_CONFIG_HOME", "/.config");
}

std::string dataHome() {
    return baseFolder("XDG_DATA_HOME", "/.local/share");
}

std::string gameConfigFolder() {
    const std::string home = configHome();
    // Appending to an empty home would give a folder at the filesystem root.
    return home.empty() ? home : home + gameFolderName;
}

std::string gameDataFolder() {
    const std::string home = dataHome();
    return home.empty() ? home : home + gameFolderName;
}
