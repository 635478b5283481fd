#pragma once

#include <string>

// Saves in these folders are whole-file writes.
#include "framework/whole_file.h"

// The player's own folders, as the XDG base-directory rules place them: settings under
// $XDG_CONFIG_HOME (~/.config when unset), kept data under $XDG_DATA_HOME (~/.local/share). A
// relative value counts as unset, as the rules say. "" when neither the variable nor HOME gives one.
std::string configHome();
std::string dataHome();

// The game's folder in each: configHome() + "/tobolt-pellix", or "" when there is no home.
std::string gameConfigFolder();
std::string gameDataFolder();
