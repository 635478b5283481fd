/*
 * Works out where pictures and videos go and places bare file names there. userFolder tries the
 * environment variable, then the user-dirs.dirs entry parsed by userDirsValue, then a fixed name
 * under HOME, and the first that gives a path wins. Nothing here creates a folder or checks that
 * it exists.
 */
#include "framework/user_media_folders.h"

#include "framework/asset_locator.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A user-dirs.dirs file is a dozen short lines; anything far larger is not one.
constexpr std::streamsize maxUserDirsBytes = 64 * 1024;

std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string readUserDirsFile(const std::string& path) {
    if (!isReadableFile(path)) {
        return std::string();
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(maxUserDirsBytes), '\0');
    in.read(&text[0], maxUserDirsBytes);
    // Cuts the buffer to the bytes actually read; what lies beyond the limit is ignored.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string userFolder(const char* variable, const char* underHome) {
    if (std::string value = absoluteVariable(variable); !value.empty()) {
        return value;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return std::string();
    }
    std::string config = absoluteVariable("XDG_CONFIG_HOME");
    if (config.empty()) {
        config = std::string(home) + "/.config";
    }
    if (std::string named = userDirsValue(readUserDirsFile(config + "/user-dirs.dirs"), variable, home);
        !named.empty()) {
        return named;
    }
    return std::string(home) + "/" + underHome;
}

} // namespace

std::string userDirsValue(const std::string& fileText, const std::string& key, const std::string& home) {
    std::istringstream lines(fileText);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        const auto start = line.find_first_not_of(" \t");
        // The order matters: the second compare starts after the key, a position known to lie
        // within the line only once the key has matched.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0 ||
            line.compare(start + key.size(), 2, "=\"") != 0) {
            continue;
        }
        const auto open = start + key.size() + 2;
        const auto close = line.find('"', open);
        if (close == std::string::npos) {
            continue;
        }
        const std::string value = line.substr(open, close - open);
        // The character after $HOME must be a slash or the end, so "$HOMES/x" is refused. With
        // home "/home/me", "$HOME/Pics/" becomes "/home/me/Pics/" and loses its last slash below.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            found = home + value.substr(5);
        } else if (!value.empty() && value[0] == '/') {
            // A later valid line replaces an earlier one, while an unusable value leaves the
            // earlier result standing.
            found = value;
        }
    }
    // The size check keeps a lone "/" from becoming empty, which would mean not found.
    while (found.size() > 1 && found.back() == '/') {
        found.pop_back();
    }
    return found;
}

std::string picturesFolder() {
    return userFolder("XDG_PICTURES_DIR", "Pictures");
}

std::string videosFolder() {
    return userFolder("XDG_VIDEOS_DIR", "Videos");
}

std::string placeBareName(const std::string& name, const std::string& folder) {
    if (folder.empty() || name.find('/') != std::string::npos) {
        return name;
    }
    return folder + "/" + name;
}
