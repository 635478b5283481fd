/*
 * Turns the key names of a settings file's [controls] section into key codes and maps pressed keys
 * back to the defaults they stand for. Two tables drive it: one pairs key names with GLFW codes,
 * the other pairs each action's settings name with its member of KeyBindings, so the loops below
 * handle the actions alike. Reading starts from the defaults, applies what the file names, then
 * puts refused actions back to their defaults with a line in the log. The finished bindings hold
 * no unknown, fixed or shared key, and toDefaultKey relies on that to find one action for a key.
 */
#include "app/key_bindings.h"

#include "world/printable_text.h"

#include <GLFW/glfw3.h>

#include <cctype>
#include <iterator>
#include <ostream>

namespace {

// Names must be in upper case, because sameName raises the case of the text it compares but not of
// the name.
struct NamedKey {
    const char* name;
    int code;
};

// GLFW's key names, as its GLFW_KEY_ constants spell them.
const NamedKey namedKeys[] = {
    {"SPACE", GLFW_KEY_SPACE},
    {"APOSTROPHE", GLFW_KEY_APOSTROPHE},
    {"COMMA", GLFW_KEY_COMMA},
    {"MINUS", GLFW_KEY_MINUS},
    {"PERIOD", GLFW_KEY_PERIOD},
    {"SLASH", GLFW_KEY_SLASH},
    {"0", GLFW_KEY_0},
    {"1", GLFW_KEY_1},
    {"2", GLFW_KEY_2},
    {"3", GLFW_KEY_3},
    {"4", GLFW_KEY_4},
    {"5", GLFW_KEY_5},
    {"6", GLFW_KEY_6},
    {"7", GLFW_KEY_7},
    {"8", GLFW_KEY_8},
    {"9", GLFW_KEY_9},
    {"SEMICOLON", GLFW_KEY_SEMICOLON},
    {"EQUAL", GLFW_KEY_EQUAL},
    {"A", GLFW_KEY_A},
    {"B", GLFW_KEY_B},
    {"C", GLFW_KEY_C},
    {"D", GLFW_KEY_D},
    {"E", GLFW_KEY_E},
    {"F", GLFW_KEY_F},
    {"G", GLFW_KEY_G},
    {"H", GLFW_KEY_H},
    {"I", GLFW_KEY_I},
    {"J", GLFW_KEY_J},
    {"K", GLFW_KEY_K},
    {"L", GLFW_KEY_L},
    {"M", GLFW_KEY_M},
    {"N", GLFW_KEY_N},
    {"O", GLFW_KEY_O},
    {"P", GLFW_KEY_P},
    {"Q", GLFW_KEY_Q},
    {"R", GLFW_KEY_R},
    {"S", GLFW_KEY_S},
    {"T", GLFW_KEY_T},
    {"U", GLFW_KEY_U},
    {"V", GLFW_KEY_V},
    {"W", GLFW_KEY_W},
    {"X", GLFW_KEY_X},
    {"Y", GLFW_KEY_Y},
    {"Z", GLFW_KEY_Z},
    {"LEFT_BRACKET", GLFW_KEY_LEFT_BRACKET},
    {"BACKSLASH", GLFW_KEY_BACKSLASH},
    {"RIGHT_BRACKET", GLFW_KEY_RIGHT_BRACKET},
    {"GRAVE_ACCENT", GLFW_KEY_GRAVE_ACCENT},
    {"ESCAPE", GLFW_KEY_ESCAPE},
    {"ENTER", GLFW_KEY_ENTER},
    {"TAB", GLFW_KEY_TAB},
    {"BACKSPACE", GLFW_KEY_BACKSPACE},
    {"INSERT", GLFW_KEY_INSERT},
    {"DELETE", GLFW_KEY_DELETE},
    {"RIGHT", GLFW_KEY_RIGHT},
    {"LEFT", GLFW_KEY_LEFT},
    {"DOWN", GLFW_KEY_DOWN},
    {"UP", GLFW_KEY_UP},
    {"PAGE_UP", GLFW_KEY_PAGE_UP},
    {"PAGE_DOWN", GLFW_KEY_PAGE_DOWN},
    {"HOME", GLFW_KEY_HOME},
    {"END", GLFW_KEY_END},
    {"CAPS_LOCK", GLFW_KEY_CAPS_LOCK},
    {"SCROLL_LOCK", GLFW_KEY_SCROLL_LOCK},
    {"NUM_LOCK", GLFW_KEY_NUM_LOCK},
    {"PRINT_SCREEN", GLFW_KEY_PRINT_SCREEN},
    {"PAUSE", GLFW_KEY_PAUSE},
    {"F1", GLFW_KEY_F1},
    {"F2", GLFW_KEY_F2},
    {"F3", GLFW_KEY_F3},
    {"F4", GLFW_KEY_F4},
    {"F5", GLFW_KEY_F5},
    {"F6", GLFW_KEY_F6},
    {"F7", GLFW_KEY_F7},
    {"F8", GLFW_KEY_F8},
    {"F9", GLFW_KEY_F9},
    {"F10", GLFW_KEY_F10},
    {"F11", GLFW_KEY_F11},
    {"F12", GLFW_KEY_F12},
    {"F13", GLFW_KEY_F13},
    {"F14", GLFW_KEY_F14},
    {"F15", GLFW_KEY_F15},
    {"F16", GLFW_KEY_F16},
    {"F17", GLFW_KEY_F17},
    {"F18", GLFW_KEY_F18},
    {"F19", GLFW_KEY_F19},
    {"F20", GLFW_KEY_F20},
    {"F21", GLFW_KEY_F21},
    {"F22", GLFW_KEY_F22},
    {"F23", GLFW_KEY_F23},
    {"F24", GLFW_KEY_F24},
    {"F25", GLFW_KEY_F25},
    {"KP_0", GLFW_KEY_KP_0},
    {"KP_1", GLFW_KEY_KP_1},
    {"KP_2", GLFW_KEY_KP_2},
    {"KP_3", GLFW_KEY_KP_3},
    {"KP_4", GLFW_KEY_KP_4},
    {"KP_5", GLFW_KEY_KP_5},
    {"KP_6", GLFW_KEY_KP_6},
    {"KP_7", GLFW_KEY_KP_7},
    {"KP_8", GLFW_KEY_KP_8},
    {"KP_9", GLFW_KEY_KP_9},
    {"KP_DECIMAL", GLFW_KEY_KP_DECIMAL},
    {"KP_DIVIDE", GLFW_KEY_KP_DIVIDE},
    {"KP_MULTIPLY", GLFW_KEY_KP_MULTIPLY},
    {"KP_SUBTRACT", GLFW_KEY_KP_SUBTRACT},
    {"KP_ADD", GLFW_KEY_KP_ADD},
    {"KP_ENTER", GLFW_KEY_KP_ENTER},
    {"KP_EQUAL", GLFW_KEY_KP_EQUAL},
    {"LEFT_SHIFT", GLFW_KEY_LEFT_SHIFT},
    {"LEFT_CONTROL", GLFW_KEY_LEFT_CONTROL},
    {"LEFT_ALT", GLFW_KEY_LEFT_ALT},
    {"LEFT_SUPER", GLFW_KEY_LEFT_SUPER},
    {"RIGHT_SHIFT", GLFW_KEY_RIGHT_SHIFT},
    {"RIGHT_CONTROL", GLFW_KEY_RIGHT_CONTROL},
    {"RIGHT_ALT", GLFW_KEY_RIGHT_ALT},
    {"RIGHT_SUPER", GLFW_KEY_RIGHT_SUPER},
    {"MENU", GLFW_KEY_MENU},
    // Keys of non-US layouts that GLFW names by position.
    {"WORLD_1", GLFW_KEY_WORLD_1},
    {"WORLD_2", GLFW_KEY_WORLD_2},
};

// Compares without regard to the case of the text: "space" matches SPACE.
bool sameName(const char* name, const std::string& text) {
    std::size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        // The length test ends the comparison when the text is shorter than the name. The cast is
        // needed because std::toupper is undefined for negative char values, which bytes outside
        // ASCII can be.
        if (i >= text.size() ||
            std::toupper(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(name[i])) {
            return false;
        }
    }
    // The name has ended, so the text must end here too; otherwise "F12" would match F1.
    return i == text.size();
}

} // namespace

// The refusal text in bindingRefusal spells these keys out by hand, so a change here needs one
// there. No default binding may be among them: a refused action returns to its default without
// another check against this list.
const int fixedKeys[6] = {GLFW_KEY_ESCAPE, GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_L, GLFW_KEY_T, GLFW_KEY_N};

// The order matters when two rebound actions share a key: the one further down loses it.
const BoundAction boundActions[11] = {
    {"forward", "walk forward (held)", &KeyBindings::forward},
    {"back", "walk backward (held)", &KeyBindings::back},
    {"left", "walk left (held)", &KeyBindings::left},
    {"right", "walk right (held)", &KeyBindings::right},
    {"jump", "jump", &KeyBindings::jump},
    {"interact", "pick up a key, open the door", &KeyBindings::interact},
    {"map", "minimap on/off", &KeyBindings::map},
    {"pause", "pause and resume a run", &KeyBindings::pause},
    {"screenshot", "save a PNG of the window (Pictures/Tobolt Pellix)", &KeyBindings::screenshot},
    {"fullscreen", "with Alt: window or full screen", &KeyBindings::fullscreen},
    {"show_full_map", "the whole map (held)", &KeyBindings::showFullMap},
};

// The values are matched to KeyBindings' members by position, so the two orders must agree. They
// must also differ from one another, or the collision loop in readKeyBindings could go on for
// ever.
KeyBindings defaultKeyBindings() {
    return {GLFW_KEY_W, GLFW_KEY_S, GLFW_KEY_A,   GLFW_KEY_D,     GLFW_KEY_SPACE, GLFW_KEY_E,
            GLFW_KEY_M, GLFW_KEY_P, GLFW_KEY_F12, GLFW_KEY_ENTER, GLFW_KEY_TAB};
}

// An unknown name gives -1, which bindingRefusal and readKeyBindings recognise by its sign.
int keyCodeFromName(const std::string& name) {
    for (const NamedKey& key : namedKeys) {
        if (sameName(key.name, name)) {
            return key.code;
        }
    }
    return -1;
}

// A code outside the table, -1 included, gives an empty string, not a null pointer.
const char* keyNameOf(int code) {
    for (const NamedKey& key : namedKeys) {
        if (key.code == code) {
            return key.name;
        }
    }
    return "";
}

bool isFixedKey(int code) {
    for (const int fixed : fixedKeys) {
        if (fixed == code) {
            return true;
        }
    }
    return false;
}

// Returns the end of a sentence that starts with the key's name, or an empty string when the
// action may have the key. The action itself is skipped in the search, so giving it the key it
// already has is no conflict.
std::string bindingRefusal(const KeyBindings& bindings, std::size_t action, int code) {
    if (code < 0) {
        return "is no key name";
    }
    if (isFixedKey(code)) {
        return std::string("is a fixed key (Escape, F1, F2, L, T and N cannot be rebound)");
    }
    for (std::size_t other = 0; other < std::size(boundActions); ++other) {
        if (other != action && bindings.*boundActions[other].member == code) {
            return std::string("is already the key of ") + boundActions[other].settingsKey;
        }
    }
    return "";
}

// All names are read before any is judged, so two actions can swap keys: with forward = S and back
// = W, checking forward at once would find S still held by back.
KeyBindings readKeyBindings(const INIReader& reader, const std::string& path, std::ostream& log) {
    const KeyBindings defaults = defaultKeyBindings();
    KeyBindings bindings = defaults;
    std::string written[std::size(boundActions)];
    for (std::size_t i = 0; i < std::size(boundActions); ++i) {
        const BoundAction& action = boundActions[i];
        written[i] = reader.Get("controls", action.settingsKey, "");
        // A missing entry and an empty one both leave the default in place.
        if (!written[i].empty()) {
            bindings.*action.member = keyCodeFromName(written[i]);
        }
    }
    const auto refuse = [&](std::size_t i, const std::string& why) {
        const BoundAction& action = boundActions[i];
        log << "ERROR: '" << path << "': [controls] " << action.settingsKey << " = "
            << printableText(written[i]) << " " << why << "; keeping " << keyNameOf(defaults.*action.member)
            << "." << std::endl;
        bindings.*action.member = defaults.*action.member;
    };
    // Unknown names must go before the search for collisions: two of them would both be -1 and
    // look like one shared key.
    for (std::size_t i = 0; i < std::size(boundActions); ++i) {
        const int code = bindings.*boundActions[i].member;
        if (code < 0 || isFixedKey(code)) {
            refuse(i, bindingRefusal(bindings, i, code));
        }
    }
    // Two actions on one key: the one the file moved gives way (the later one when both moved).
    // A refused action goes back to its default, which may collide in turn, so go on until none do;
    // the defaults are all different, so it ends.
    for (bool collided = true; collided;) {
        collided = false;
        for (std::size_t i = 0; i < std::size(boundActions) && !collided; ++i) {
            for (std::size_t j = i + 1; j < std::size(boundActions) && !collided; ++j) {
                if (bindings.*boundActions[i].member != bindings.*boundActions[j].member) {
                    continue;
                }
                // Moved means a code other than the default, so an entry that spells out the
                // default key does not count. If j has not moved, i must have, since their
                // defaults differ.
                const bool jMoved = bindings.*boundActions[j].member != defaults.*boundActions[j].member;
                const std::size_t loser = jMoved ? j : i;
                const std::size_t winner = jMoved ? i : j;
                refuse(loser, std::string("is already the key of ") + boundActions[winner].settingsKey);
                collided = true;
            }
        }
    }
    return bindings;
}

// With jump rebound to R, R gives SPACE, SPACE gives -1 because its action has left it, and F1
// comes back unchanged.
int toDefaultKey(const KeyBindings& bindings, int key) {
    static const KeyBindings defaults = defaultKeyBindings();
    for (const BoundAction& action : boundActions) {
        if (bindings.*action.member == key) {
            return defaults.*action.member;
        }
    }
    // This has to follow the search through the current bindings: after a swap of W and S, both
    // are still defaults but each has a new action.
    for (const BoundAction& action : boundActions) {
        if (defaults.*action.member == key) {
            return -1;
        }
    }
    return key;
}
