#pragma once

#include <INIReader.h>

#include <cstddef>
#include <iosfwd>
#include <string>

// Which physical key or mouse button does each action (a GLFW key code, or mouseButtonCode's). The
// rest of the game speaks in the default keys: a real key event is turned into the default key of its
// action before anything else sees it, so demos and recordings stay in the default keys and replay the
// same whatever the bindings are.
struct KeyBindings {
    int forward;
    int back;
    int left;
    int right;
    int jump;
    int interact;
    int map;
    int pause;
    int screenshot;
    int fullscreen;  // together with Alt
    int showFullMap; // held: the whole map over the picture
};

KeyBindings defaultKeyBindings();

// One bindable action: its settings key, what it does, and where it lives in the record.
struct BoundAction {
    const char* settingsKey;
    const char* meaning;
    int KeyBindings::*member;
};
extern const BoundAction boundActions[11];

// The mouse's buttons bind as keys do, by codes past every key code: GLFW_MOUSE_BUTTON_1 (the left)
// to GLFW_MOUSE_BUTTON_8.
constexpr int firstMouseButtonCode = 1000;
constexpr int mouseButtonCount = 8;
// The code of GLFW mouse button `button` (0 the left, 1 the right, 2 the middle); -1 for none.
int mouseButtonCode(int button);
bool isMouseButtonCode(int code);

// GLFW's key names without the GLFW_KEY_ prefix, in any case: "W", "space", "F12", "LEFT_SHIFT"; and
// the mouse's buttons: "MOUSE_LEFT", "MOUSE_RIGHT", "MOUSE_MIDDLE", "MOUSE_4" to "MOUSE_8".
// Returns -1 for a name that is no key.
int keyCodeFromName(const std::string& name);
// The name of a key code ("SPACE", "MOUSE_RIGHT"), or "" for a code without one.
const char* keyNameOf(int code);

// Keys with a fixed meaning that no action may take: Escape, F1, F2, L, T, N.
extern const int fixedKeys[6];
bool isFixedKey(int code);

// Why `code` cannot become the key of boundActions[action] beside the other `bindings`, or "" when
// it can: no key (code < 0), a fixed key, or another action's key.
std::string bindingRefusal(const KeyBindings& bindings, std::size_t action, int code);

// The [controls] section. A name that is no key, a fixed key or a key that two actions would share
// keeps that action's default, with one line on `log` naming the file, the setting and the value.
KeyBindings readKeyBindings(const INIReader& reader, const std::string& path, std::ostream& log);

// The default key of the action bound to `key`; a default key that now belongs to no action gives -1
// (it does nothing any more); keys that cannot be bound (L, T, N, F1, F2, Escape) pass unchanged.
int toDefaultKey(const KeyBindings& bindings, int key);
