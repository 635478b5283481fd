#include "app/player_settings.h"

#include "app/settings.h"
#include "framework/asset_locator.h"
#include "framework/user_folders.h"

#include <ini.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <sstream>

namespace {

// The sizes are compared first so that a prefix does not match: "fov" and "fovY" agree in three
// characters but differ in length.
bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool sameKey(const SettingEntry& entry, const std::string& section, const std::string& key) {
    return sameText(entry.section, section) && sameText(entry.key, key);
}

// "key = value", or "key=value" where the spaces would take the line past what the reader takes
// (a 198-byte "title=..." line read must be written back as readable). Never indented: that would
// continue the line before it.
std::string settingLine(const std::string& key, const std::string& value) {
    // A space before a value's leading ';' would make the value a comment.
    const std::string gap = value.rfind(';', 0) == 0 ? "" : " ";
    const std::string spaced = (key.empty() ? "=" : key + " =") + gap + value;
    return spaced.size() <= longestSettingsLine ? spaced : key + "=" + value;
}

// inih takes 0 from this handler as an error on the line, so it returns 1 for every value.
int collectEntry(void* user, const char* section, const char* key, const char* value) {
    static_cast<SettingEntries*>(user)->push_back({section, key, value});
    return 1;
}

// The file's text through the one settings reader; false, with the reason, when it cannot be read.
bool readSettingsFileText(const std::string& path, std::string& text, std::string& why) {
    errno = 0;
    if (loadSettingsFile(path, text, why)) {
        return true;
    }
    if (why.empty()) {
        why = std::strerror(errno != 0 ? errno : EACCES);
    }
    return false;
}

// What makes a player's file unusable beyond what the parser rejects: bytes that end the text early
// and the lines every settings reader refuses. "" when none; `checked` is the text to parse.
std::string unsafeText(const CheckedSettingsText& checked) {
    if (checked.holdsNul) {
        return "it holds NUL bytes";
    }
    if (checked.refused.empty()) {
        return "";
    }
    const SettingsLineProblem& problem = checked.refused.front();
    return "line " + std::to_string(problem.line) +
           (problem.tooLong ? " is too long (over " + std::to_string(longestSettingsLine) + " bytes)"
                            : " " + problem.why);
}

// lstat looks at the link itself, so a dangling link counts as existing and is reported as
// unusable instead of being passed over silently.
bool fileExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

// Appends to `entries` and leaves there what was read before a bad line, so open() parses the
// player's file into a list of its own and drops that on failure.
int parseSettingEntries(const std::string& text, SettingEntries& entries) {
    return ini_parse_string(text.c_str(), collectEntry, &entries);
}

void setSettingEntry(SettingEntries& entries, const std::string& section, const std::string& key,
                     const std::string& value) {
    for (auto it = entries.begin(); it != entries.end();) {
        it = sameKey(*it, section, key) ? entries.erase(it) : it + 1;
    }
    // The entry goes to the end even if its section stands further up; settingEntriesText then
    // writes that section's header a second time.
    entries.push_back({section, key, value});
}

std::string settingEntriesText(const SettingEntries& entries) {
    std::string text;
    const std::string* section = nullptr;
    for (const SettingEntry& entry : entries) {
        if (section == nullptr || !sameText(*section, entry.section)) {
            text += (section == nullptr ? "[" : "\n[") + entry.section + "]\n";
            section = &entry.section;
        }
        text += settingLine(entry.key, entry.value) + "\n";
    }
    return text;
}

std::string layeredSettingsText(const SettingEntries& shipped, const SettingEntries& player) {
    SettingEntries layered;
    for (const SettingEntry& entry : shipped) {
        // Shipped lines are left out, not just followed by the player's, because INIReader joins
        // the values of a repeated key. Shipped "fov = 60" and the player's "FOV = 75" in one
        // section leave only "FOV = 75".
        bool replaced = false;
        for (const SettingEntry& own : player) {
            replaced = replaced || sameKey(own, entry.section, entry.key);
        }
        if (!replaced) {
            layered.push_back(entry);
        }
    }
    layered.insert(layered.end(), player.begin(), player.end());
    return settingEntriesText(layered);
}

std::string fileBaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

PlayerSettings::PlayerSettings(std::string configFolder) : folder(std::move(configFolder)) {}

INIReader PlayerSettings::open(SettingsFile file, const std::string& shippedPath,
                               const std::string& wholeFile, std::ostream& log) {
    const bool playerCopy = wholeFile.empty();
    const int index = static_cast<int>(file);
    PlayerSettingsLayer& layer = layers[index];
    layer.shippedPath = shippedPath;
    layer.playerPath = folder.empty() ? std::string() : folder + "/" + fileBaseName(shippedPath);
    layer.entries.clear();
    sources[index] = playerCopy ? shippedPath : wholeFile;

    SettingEntries shipped;
    const std::string located = playerCopy ? locateAsset(shippedPath, failure) : std::string();
    if (!failure.empty()) {
        return INIReader("", 0);
    }
    std::string text, why;
    if (!playerCopy) {
        // Read below, as it stands.
    } else if (located.empty() || !loadSettingsFile(located, text, why)) {
        reportSettingsNotLoaded(log, shippedPath, why);
    } else {
        // Lines the parser rejects in a shipped file are passed over, as for any settings file.
        parseSettingEntries(readableSettingsText(text, shippedPath, log), shipped);
    }

    if (!layer.playerPath.empty() && fileExists(layer.playerPath)) {
        SettingEntries own;
        bool usable = readSettingsFileText(layer.playerPath, text, why);
        CheckedSettingsText checked;
        if (usable) {
            checked = checkSettingsText(text);
            why = unsafeText(checked);
            usable = why.empty();
        }
        if (usable) {
            if (const int badLine = parseSettingEntries(checked.text, own); badLine != 0) {
                why = "line " + std::to_string(badLine) + " is no setting";
                usable = false;
            }
        }
        if (!usable) {
            const std::string aside = moveAsideBroken(layer.playerPath);
            log << "ERROR: Your settings file '" << layer.playerPath << "' cannot be used (" << why
                << "); using the shipped settings"
                << (aside.empty() ? std::string(".") : ", and keeping it as '" + aside + "'.") << std::endl;
        } else {
            layer.entries = std::move(own);
            if (playerCopy) {
                sources[index] = layer.playerPath;
                log << "Your settings from '" << layer.playerPath << "'." << std::endl;
            }
        }
    }
    if (!playerCopy) {
        // A file named on the command line is the whole of that file's settings.
        return openSettingsFile(wholeFile, failure);
    }
    const std::string layered = layeredSettingsText(shipped, layer.entries);
    return INIReader(layered.c_str(), layered.size());
}

const std::string& PlayerSettings::sourceName(SettingsFile file) const {
    return sources[static_cast<int>(file)];
}

const PlayerSettingsLayer& PlayerSettings::layer(SettingsFile file) const {
    return layers[static_cast<int>(file)];
}

bool PlayerSettings::save(SettingsFile file, const std::string& section, const std::string& key,
                          const std::string& value, std::ostream& log) {
    PlayerSettingsLayer& layer = layers[static_cast<int>(file)];
    setSettingEntry(layer.entries, section, key, value);
    // Another game may have kept settings in the file since this one read it: the change goes
    // onto what the file holds now.
    const auto onFile = [&](FileRead found, const std::string& current) {
        SettingEntries now;
        const CheckedSettingsText checked = checkSettingsText(current);
        if (found == FileRead::Read && unsafeText(checked).empty() &&
            parseSettingEntries(checked.text, now) == 0) {
            setSettingEntry(now, section, key, value);
            layer.entries = std::move(now);
        }
        return "; Your settings, read over " + layer.shippedPath +
               " key by key. The Options screen writes this file.\n" + settingEntriesText(layer.entries);
    };
    if (layer.playerPath.empty()) {
        log << "ERROR: No home folder to keep settings in; " << key << " = " << value
            << " holds until the game ends." << std::endl;
        return false;
    }
    if (const int error = updateFileWhole(layer.playerPath, 1u << 20, onFile); error != 0) {
        log << "ERROR: Could not keep " << key << " = " << value << " in '" << layer.playerPath
            << "': " << std::strerror(error) << ". It holds until the game ends." << std::endl;
        return false;
    }
    return true;
}
