/*
 * Turns an asset path into one readable file, or into an empty string plus a reason to show.
 * locateAsset finds the executable's folder, and locateAssetFrom then either climbs the source
 * tree or looks once in the installed data folder. Hits go into a caller-owned list, which tells a
 * missing file (no entries) from an ambiguous one (several), as both return an empty path. When
 * nothing was found, the shader and texture lookups search again for something unreadable in its
 * place to explain the failure.
 */
#include "framework/asset_locator.h"

#include "framework/file_kind.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

const char* const projectRootMarker = "CMakeLists.txt";
const char* const assetPrefix = "assets/";

#ifndef PELLIX_INSTALLED_DATA_FROM_BIN
#define PELLIX_INSTALLED_DATA_FROM_BIN "../share/tobolt-pellix"
#endif

// Plain string join with '/': the relative path stays exactly as written, so the candidates in
// the ambiguity report read like the path the caller asked for.
std::string joinPath(const std::string& directory, const std::string& relativePath) {
    if (!directory.empty() && directory.back() == '/') {
        return directory + relativePath;
    }
    return directory + "/" + relativePath;
}

// An absolute folder without trailing separators, so every level of the walk is visited once.
std::string normalizedDirectory(const std::string& directory) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(directory), error);
    if (error) {
        absolute = fs::path(directory);
    }
    std::string text = absolute.lexically_normal().string();
    // A path such as "/game/build/" keeps its last slash through lexically_normal, and its
    // parent_path is "/game/build", the same folder again. The walk would then find one file twice
    // and call it ambiguous. The size check keeps "/" itself.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// The one candidate; "" for none, and for several (the caller says which: see ambiguityText).
std::string decide(const std::vector<std::string>& candidates) {
    return candidates.size() == 1 ? candidates.front() : std::string();
}

// Climbs one folder per call. The search goes on after a hit, since a second copy higher up has to
// be noticed.
std::string walk(const std::string& directory, const std::string& relativePath,
                 std::vector<std::string>& candidates) {
    const std::string candidate = joinPath(directory, relativePath);
    if (isReadableFile(candidate)) {
        candidates.push_back(candidate);
    }
    // Tested after the candidate, so the marker's own folder is still searched but nothing above
    // it is.
    if (isReadableFile(joinPath(directory, projectRootMarker))) {
        return decide(candidates);
    }
    const std::string parent = fs::path(directory).parent_path().string();
    // The parent of "/" is "/" again, which ends the climb at the root; a relative path runs out
    // with an empty parent.
    if (parent.empty() || parent == directory) {
        return decide(candidates);
    }
    return walk(parent, relativePath, candidates);
}

// Climbs as walk does but looks only for the marker: true means a walk from here would end at a
// project folder, not at the root.
bool insideProjectTree(const std::string& directory) {
    for (std::string level = normalizedDirectory(directory);;) {
        if (isReadableFile(joinPath(level, projectRootMarker))) {
            return true;
        }
        const std::string parent = fs::path(level).parent_path().string();
        if (parent.empty() || parent == level) {
            return false;
        }
        level = parent;
    }
}

// Where an installed game looks for `relativePath`: its own files in the data folder, anything
// else (a settings file or demo the player names) from the working folder.
std::string installedPath(const std::string& dataDirectory, const std::string& relativePath) {
    // The prefix itself is dropped: "assets/shaders/a.vert" with the data folder
    // "/usr/share/tobolt-pellix" gives "/usr/share/tobolt-pellix/shaders/a.vert".
    if (relativePath.compare(0, std::char_traits<char>::length(assetPrefix), assetPrefix) == 0) {
        return joinPath(dataDirectory, relativePath.substr(std::char_traits<char>::length(assetPrefix)));
    }
    return relativePath;
}

const std::string& installedDataDirectoryOfThisGame() {
    // Worked out on the first call and kept for the life of the process, so a data folder that
    // appears or vanishes later changes nothing here, while locateAssetFrom asks afresh each time.
    static const std::string directory = installedDataDirectory(executableDirectory());
    return directory;
}

} // namespace

std::string installedDataDirectory(const std::string& executableDirectory) {
    if (insideProjectTree(executableDirectory)) {
        return std::string();
    }
    // With the default setting, "/usr/bin" joins to "/usr/bin/../share/tobolt-pellix", which the
    // outer call folds to "/usr/share/tobolt-pellix".
    const std::string data = normalizedDirectory(
        joinPath(normalizedDirectory(executableDirectory), PELLIX_INSTALLED_DATA_FROM_BIN));
    std::error_code error;
    return fs::is_directory(data, error) ? data : std::string();
}

bool isInstalledGame() {
    return !installedDataDirectoryOfThisGame().empty();
}

bool isReadableFile(const std::string& path) {
    // Only ordinary files: a folder opens fine as a stream on Linux, and opening a pipe would
    // block until someone writes to it.
    std::error_code error;
    if (!fs::is_regular_file(fs::path(path), error)) {
        return false;
    }
    std::ifstream stream(path);
    return stream.good();
}

std::string executableDirectory() {
#ifdef _WIN32
    char buffer[1337];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    // A length equal to the buffer size means the path was cut off, so it counts as a failure
    // rather than yielding a wrong folder.
    if (length == 0 || length == sizeof(buffer)) {
        return std::string();
    }
    return fs::path(std::string(buffer, length)).parent_path().string();
#else
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error || executable.empty()) {
        return std::string();
    }
    return executable.parent_path().string();
#endif
}

std::string searchUpward(const std::string& directory, const std::string& relativePath,
                         std::vector<std::string>& candidates) {
    // An absolute path names one file; trying it at every level would only find it again and
    // again and report a duplicate that is not there.
    if (fs::path(relativePath).is_absolute()) {
        if (isReadableFile(relativePath)) {
            candidates.push_back(relativePath);
        }
        return decide(candidates);
    }
    return walk(normalizedDirectory(directory), relativePath, candidates);
}

std::string locateAssetFrom(const std::string& executableDirectory, const std::string& relativePath,
                            std::vector<std::string>& candidates) {
    const std::string data = installedDataDirectory(executableDirectory);
    // Absolute paths go to searchUpward even when installed, as it handles them without climbing.
    // The installed branch below adds at most one candidate, so it is never ambiguous.
    if (data.empty() || fs::path(relativePath).is_absolute()) {
        return searchUpward(executableDirectory, relativePath, candidates);
    }
    const std::string path = installedPath(data, relativePath);
    if (isReadableFile(path)) {
        candidates.push_back(path);
    }
    return decide(candidates);
}

// Call it only when isInstalledGame() is true: with an empty data folder, "assets/X" would become
// "/X", at the root of the file system.
std::string installedAssetPath(const std::string& relativePath) {
    return installedPath(installedDataDirectoryOfThisGame(), relativePath);
}

std::string ambiguityText(const std::string& relativePath, const std::vector<std::string>& candidates) {
    std::string text = "Ambiguous asset file path: '" + relativePath +
                       "'Found this path at multiple locations. Don't know which one shall be used. "
                       "Candidates are:";
    for (const std::string& candidate : candidates) {
        text += "\n  - " + candidate;
    }
    return text + "\nRemove all duplicates to fix this!";
}

// An empty result with `problem` untouched means the file is simply missing. `problem` is not
// cleared here, so pass it in empty: locateRequiredAsset takes any text in it as the reason for
// this failure.
std::string locateAsset(const std::string& relativePath, std::string& problem) {
    const std::string directory = executableDirectory();
    if (directory.empty()) {
#ifdef _WIN32
        problem = "Error retrieving executable path on Windows!";
#else
        problem = "Error retrieving executable path on Linux!";
#endif
        return std::string();
    }
    std::vector<std::string> candidates;
    const std::string path = locateAssetFrom(directory, relativePath, candidates);
    if (candidates.size() > 1) {
        problem = ambiguityText(relativePath, candidates);
    }
    return path;
}

std::string findNonFileUpward(const std::string& directory, const std::string& relativePath) {
    if (fs::path(relativePath).is_absolute()) {
        return fileKindAt(relativePath) != nullptr ? relativePath : std::string();
    }
    for (std::string level = normalizedDirectory(directory);;) {
        const std::string candidate = joinPath(level, relativePath);
        // A readable file does not end this search; the climb goes on until something that exists
        // but cannot be used turns up.
        if (fileKindAt(candidate) != nullptr && !isReadableFile(candidate)) {
            return candidate;
        }
        const std::string parent = fs::path(level).parent_path().string();
        if (isReadableFile(joinPath(level, projectRootMarker)) || parent.empty() || parent == level) {
            return std::string();
        }
        level = parent;
    }
}

// Meant for use after a lookup has failed: the installed branch does not test readability, so a
// readable file there would be reported as one that cannot be read.
std::string nonFileProblem(const std::string& relativePath) {
    std::string blocker;
    if (isInstalledGame()) {
        const std::string path = installedPath(installedDataDirectoryOfThisGame(), relativePath);
        blocker = fileKindAt(path) != nullptr ? path : std::string();
    } else {
        blocker = findNonFileUpward(executableDirectory(), relativePath);
    }
    const char* what = blocker.empty() ? nullptr : fileKindAt(blocker);
    if (what == nullptr) {
        return {};
    }
    return std::string(what) == "a regular file" ? blocker + " cannot be read"
                                                 : blocker + " is " + what + ", not a file";
}

// `kind` is "shader" or "texture", for the line that says what is missing.
std::string locateRequiredAsset(const std::string& relativePath, const char* kind, std::string& problem) {
    std::string path = locateAsset(relativePath, problem);
    // Returns on success, but also when `problem` already explains an ambiguity or an unknown
    // executable path, so that text is not replaced by a "Could not find" line.
    if (!path.empty() || !problem.empty()) {
        return path;
    }
    // Something is there, only not a file to read: say what, rather than that nothing is.
    const std::string blocker = nonFileProblem(relativePath);
    problem = blocker.empty()
                  ? std::string("Could not find ") + kind + " file: " + relativePath
                  : std::string("Could not use ") + kind + " file: " + relativePath + ": " + blocker;
    return path;
}

std::string locateShaderFile(const std::string& relativePath, std::string& problem) {
    return locateRequiredAsset(relativePath, "shader", problem);
}

std::string locateTextureFile(const std::string& relativePath, std::string& problem) {
    return locateRequiredAsset(relativePath, "texture", problem);
}
