#pragma once

#include "level/scene_file.h"

#include <string>

// Writes a scene as Collada with Assimp's exporter: one node per mesh and one per light under an
// identity root, texture coordinates stored so the game's flipped import gives back exactly ours.
// The exporter's time stamps are pinned so the file is the same on every run. Returns false with a
// message when the exporter or the file fails.
bool writeCollada(const SceneFile& scene, const std::string& path, std::string& error);

// The same document as text, for tests.
bool exportCollada(const SceneFile& scene, std::string& document, std::string& error);
