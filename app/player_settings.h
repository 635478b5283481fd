#pragma once

#include <INIReader.h>

#include <iosfwd>
#include <string>
#include <vector>

// The player's own settings: what the Options screen changes is kept in files of the same names
// and INI format as the shipped ones, in the game's config folder, and read over the shipped files
// key by key. The shipped files are never written.

struct SettingEntry {
    std::string section; // as written; matched without regard to case
    std::string key;
    std::string value;
};
using SettingEntries = std::vector<SettingEntry>;

// Every value line of an INI text, in order (a key given twice comes twice). Returns inih's answer:
// 0, or the number of the first line it could not read.
int parseSettingEntries(const std::string& text, SettingEntries& entries);
// The player's entries laid over the shipped ones: a key the player wrote replaces every shipped
// line of that key in that section; the rest of the shipped file stays. The result is INI text.
std::string layeredSettingsText(const SettingEntries& shipped, const SettingEntries& player);
// Sets a key, replacing every earlier line of it.
void setSettingEntry(SettingEntries& entries, const std::string& section, const std::string& key,
                     const std::string& value);
// INI text of the entries, a section header where the section changes.
std::string settingEntriesText(const SettingEntries& entries);

// The shipped files that have a player's copy.
enum class SettingsFile { Window, Camera, Renderer, Audio, Controls, Count };

// One shipped file and the player's copy of it.
struct PlayerSettingsLayer {
    std::string shippedPath; // as the asset search takes it
    std::string playerPath;  // "" when the player has no config folder (no HOME)
    SettingEntries entries;  // what the player's file holds
};

class PlayerSettings {
public:
    // `configFolder`: the game's config folder ("" = keep no player files).
    explicit PlayerSettings(std::string configFolder = "");

    // The shipped file at `shippedPath` (found by the asset search) with the player's copy over it;
    // or, when `wholeFile` is not empty (a file named on the command line), that file alone. A broken
    // or unreadable player's copy gets one line on `log`, is moved aside to NAME.broken and leaves the
    // shipped values.
    INIReader open(SettingsFile file, const std::string& shippedPath, const std::string& wholeFile,
                   std::ostream& log);
    // A file the asset search found at several places: the lines to stop on ("" when none did).
    // open() then gives an empty reader and writes nothing.
    const std::string& problem() const { return failure; }
    // The name a message gives for a value read by open(): the player's file when it was read.
    const std::string& sourceName(SettingsFile file) const;

    // Keeps one changed value in the player's file, written whole. A failure gets one line on `log`
    // and returns false; the value still holds for this run.
    bool save(SettingsFile file, const std::string& section, const std::string& key, const std::string& value,
              std::ostream& log);
    const PlayerSettingsLayer& layer(SettingsFile file) const;

private:
    std::string folder;
    std::string failure;
    PlayerSettingsLayer layers[static_cast<int>(SettingsFile::Count)];
    std::string sources[static_cast<int>(SettingsFile::Count)];
};

// The base name of a path: "assets/settings/camera_front.ini" -> "camera_front.ini".
std::string fileBaseName(const std::string& path);
