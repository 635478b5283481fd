#pragma once

#include <string>
#include <vector>

// Shaders, textures and settings are named by paths relative to the project folder. The game
// runs from a build folder somewhere below it, so each lookup tries the path in the
// executable's folder and in every folder above, up to the one holding "CMakeLists.txt".

// The single file found for `relativePath`, or "" when no level holds it. Stops the program
// when the executable's path cannot be read or when several levels hold the file.
std::string locateAsset(const std::string& relativePath);

// As locateAsset, but a missing file stops the program, so the result is never empty. Where the
// path names something that is no file (a directory) the line says so:
// "Could not use texture file: assets/textures/box.dds: /game/assets/textures/box.dds is a
// directory, not a file".
std::string locateShaderFile(const std::string& relativePath);
std::string locateTextureFile(const std::string& relativePath);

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

// The folder of the running executable; stops the program when the system cannot tell.
std::string executableDirectory();

// True when `path` opens for reading as an ordinary file (not a folder, a pipe or a device).
bool isReadableFile(const std::string& path);
