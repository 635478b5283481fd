#pragma once

#include <string>

// The player's pictures and videos folders, where an installed game puts what it records. As the
// desktop's user-dirs name them: the variable (XDG_PICTURES_DIR, XDG_VIDEOS_DIR) when it holds an
// absolute path, else its line in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), else
// ~/Pictures or ~/Videos. "" when there is no home to go by.
std::string picturesFolder();
std::string videosFolder();

// The value of `key` in the text of a user-dirs.dirs file (lines KEY="$HOME/Pictures" or
// KEY="/absolute"), with $HOME replaced by `home`; "" when the key is missing or its value is neither.
std::string userDirsValue(const std::string& fileText, const std::string& key, const std::string& home);

// `name` inside `folder` when it is a bare file name and there is a folder; otherwise `name` as given,
// so a path the player wrote out is taken as it stands.
std::string placeBareName(const std::string& name, const std::string& folder);
