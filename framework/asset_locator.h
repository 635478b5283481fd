#pragma once

#include <string>
#include <vector>

// Shaders, textures and settings are named by paths relative to the project folder ("assets/...").
// In the source tree the game runs from a build folder somewhere below it, so each lookup tries the
// path in the executable's folder and in every folder above, up to the one holding "CMakeLists.txt".
// Installed (<prefix>/bin/tobolt-pellix with no project folder above it), "assets/X" is
// <prefix>/share/tobolt-pellix/X, found from the executable, so a moved tree still works.

// The folder of the installed game's files for an executable in `executableDirectory`, or "" when
// that executable runs in a source tree (the upward walk meets the project folder) or has no such
// folder beside it. The source tree wins, so a build never reads an install inside it.
std::string installedDataDirectory(const std::string& executableDirectory);

// Whether this process runs as an installed game (decided once). What it writes then goes to the
// player's folders instead of the working folder.
bool isInstalledGame();

// The lookup for an executable in `executableDirectory`: the upward walk in a source tree; when
// installed, "assets/X" in the data folder and any other relative path from the working folder.
// Every level that holds the path lands in `candidates`; with several the result is "".
std::string locateAssetFrom(const std::string& executableDirectory, const std::string& relativePath,
                            std::vector<std::string>& candidates);

// Where the installed game keeps "assets/X" (whether it is there or not); any other path as it is.
std::string installedAssetPath(const std::string& relativePath);

// The single file found for `relativePath`, or "" when no level holds it. "" too when the
// executable's path cannot be read or several levels hold the file: then `problem` holds the lines
// to stop on (see ambiguityText), and the caller stops.
std::string locateAsset(const std::string& relativePath, std::string& problem);

// "Ambiguous asset file path: 'X'Found this path at multiple locations. ... Candidates are:", a
// "  - PATH" line for each candidate, and "Remove all duplicates to fix this!".
std::string ambiguityText(const std::string& relativePath, const std::vector<std::string>& candidates);

// As locateAsset, for a file the game cannot do without: "" when it is missing, with the line that
// says so in `problem` ("Could not find shader file: X"). Where the path names something that is no
// file (a directory) the line says that:
// "Could not use texture file: assets/textures/box.dds: /game/assets/textures/box.dds is a
// directory, not a file".
std::string locateShaderFile(const std::string& relativePath, std::string& problem);
std::string locateTextureFile(const std::string& relativePath, std::string& problem);

// The walk itself, from an explicit starting folder: tries `relativePath` in `directory`,
// collecting hits in `candidates` (nearest level first), and moves up until the folder holding
// the marker or the root of the file system. Decides once, where the walk stops.
std::string searchUpward(const std::string& directory, const std::string& relativePath,
                         std::vector<std::string>& candidates);

// The first level of the same walk where `relativePath` exists but is no readable regular file
// (a directory, a FIFO, a file without read permission), or "" when there is none.
std::string findNonFileUpward(const std::string& directory, const std::string& relativePath);

// Why locateAsset found nothing where something stands in the file's place, for a line that names it:
// "/game/assets/sounds/jump.wav is a directory, not a file", "... cannot be read"; "" when nothing does.
std::string nonFileProblem(const std::string& relativePath);

// The folder of the running executable; "" when the system cannot tell.
std::string executableDirectory();

// True when `path` opens for reading as an ordinary file (not a folder, a pipe or a device).
bool isReadableFile(const std::string& path);
