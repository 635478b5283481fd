#include "app/player_settings.h"

#include "app/settings.h"
#include "framework/asset_locator.h"
#include "framework/user_folders.h"

#include <ini.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

namespace {

bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool sameKey(const SettingEntry& entry, const std::string& section, const std::string& key) {
    return sameText(entry.section, section) && sameText(entry.key, key);
}

int collectEntry(void* user, const char* section, const char* key, const char* value) {
    static_cast<SettingEntries*>(user)->push_back({section, key, value});
    return 1;
}

// The file's text; false when it cannot be read (errno says why) or is no regular file.
bool readRegularFile(const std::string& path, std::string& text, std::string& why) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        why = "it is no regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno != 0 ? errno : EACCES);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// What makes a player's file unusable beyond what the parser rejects: bytes that end the text early
// and lines so long that the parser would read their tail as a line of its own. "" when none.
std::string unsafeText(const std::string& text) {
    if (text.find('\0') != std::string::npos) {
        return "it holds NUL bytes";
    }
    std::size_t line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        if (end - start >= INI_MAX_LINE - 1) {
            return "line " + std::to_string(line) + " is too long";
        }
        start = end + 1;
    }
    return "";
}

bool fileExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

int parseSettingEntries(const std::string& text, SettingEntries& entries) {
    return ini_parse_string(text.c_str(), collectEntry, &entries);
}

void setSettingEntry(SettingEntries& entries, const std::string& section, const std::string& key,
                     const std::string& value) {
    for (auto it = entries.begin(); it != entries.end();) {
        it = sameKey(*it, section, key) ? entries.erase(it) : it + 1;
    }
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
        text += entry.key + " = " + entry.value + "\n";
    }
    return text;
}

std::string layeredSettingsText(const SettingEntries& shipped, const SettingEntries& player) {
    SettingEntries layered;
    for (const SettingEntry& entry : shipped) {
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
    } else if (located.empty() || !readRegularFile(located, text, why)) {
        log << "ERROR: Failed to load '" << shippedPath << "'. Using default values instead." << std::endl;
    } else {
        // Lines the parser rejects in a shipped file are passed over, as for any settings file.
        parseSettingEntries(text, shipped);
    }

    if (!layer.playerPath.empty() && fileExists(layer.playerPath)) {
        SettingEntries own;
        bool usable = readRegularFile(layer.playerPath, text, why);
        if (usable) {
            why = unsafeText(text);
            usable = why.empty();
        }
        if (usable) {
            if (const int badLine = parseSettingEntries(text, own); badLine != 0) {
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
        if (found == FileRead::Read && unsafeText(current).empty() &&
            parseSettingEntries(current, now) == 0) {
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
