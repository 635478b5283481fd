#pragma once

#include <string>

// The player's own folders, as the XDG base-directory rules place them: settings under
// $XDG_CONFIG_HOME (~/.config when unset), kept data under $XDG_DATA_HOME (~/.local/share). A
// relative value counts as unset, as the rules say. "" when neither the variable nor HOME gives one.
std::string configHome();
std::string dataHome();

// The game's folder in each: configHome() + "/tobolt-pellix", or "" when there is no home.
std::string gameConfigFolder();
std::string gameDataFolder();

// Writes `content` to `path` whole or not at all: a temporary file beside it is written, flushed to
// the disk and renamed over it, then the folder is flushed, so a kill or a power cut at any moment
// leaves the old file or the new one. Missing folders on the way are made (only the owner may enter
// them). Returns 0 or the errno of the step that failed; the temporary file does not stay.
int writeFileWhole(const std::string& path, const std::string& content);

// A file the game cannot use is moved aside to path + ".broken" (replacing an older one), so the
// next save does not overwrite what the player may want back. Returns the new name, or "" when the
// move failed.
std::string moveAsideBroken(const std::string& path);
