#pragma once

#include <string>

// Writes every generated file of the game under a root folder (assets/meshes, assets/textures,
// tests/data), creating folders as needed. Prints a summary when verbose. Returns false with a
// message on the first failure.
bool generateAll(const std::string& root, bool verbose, std::string& error);
