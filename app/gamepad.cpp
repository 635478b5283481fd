/*
 * Turns a raw pad state into what one frame asks of the game: a walk vector, degrees to turn,
 * action presses and releases, and a menu move. The numbers and button choices behind this come
 * from the controls file's gamepad section, where an unusable value is logged and the default
 * stays. GamepadReader::update compares each state with what it kept from the call before, so it
 * expects one call per frame, including frames without a pad. A separate half parses a mappings
 * file into lines keyed by GUID and hands GLFW just the lines of connected pads.
 */
#include "app/gamepad.h"

#include "app/settings_table.h"
#include "framework/whole_file.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace {

// The position of a name is GLFW's button number, so the order must not change: "START" at index 7
// is GLFW_GAMEPAD_BUTTON_START. Names must stay upper case, because sameName raises only the other
// text.
const char* const buttonNames[15] = {
    "A",     "B",          "X",           "Y",       "LEFT_BUMPER", "RIGHT_BUMPER", "BACK",     "START",
    "GUIDE", "LEFT_THUMB", "RIGHT_THUMB", "DPAD_UP", "DPAD_RIGHT",  "DPAD_DOWN",    "DPAD_LEFT"};

const char* const axisNames[6] = {"LEFT_X", "LEFT_Y", "RIGHT_X", "RIGHT_Y", "LEFT_TRIGGER", "RIGHT_TRIGGER"};

// A held stick moves a menu once, then again after this long, then at the repeat pace.
constexpr float menuRepeatDelay = 0.4f;
constexpr float menuRepeatEvery = 0.15f;
// Compared with a tilt already rescaled by pastDeadZone. With a dead zone of 0.2, a stick pushed
// straight up has to reach 0.6 before it moves a menu.
constexpr float menuStickThreshold = 0.5f;

// The length check at the end rejects text that merely begins with the name: "AB" against "A"
// leaves the loop at 1 while the size is 2.
bool sameName(const char* name, const std::string& text) {
    std::size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != name[i]) {
            return false;
        }
    }
    return i == text.size();
}

int nameIndex(const char* const* names, int count, const std::string& name) {
    for (int i = 0; i < count; ++i) {
        if (sameName(names[i], name)) {
            return i;
        }
    }
    return -1;
}

struct PadAction {
    const char* key;
    int GamepadSettings::*member;
};
// Rows are read in this order, which matters when two actions ask for the same button: the earlier
// row gets it and the later one is refused.
const PadAction padActions[] = {
    {"jump", &GamepadSettings::jump},
    {"interact", &GamepadSettings::interact},
    {"pause", &GamepadSettings::pause},
    {"map", &GamepadSettings::map},
    {"full_map", &GamepadSettings::fullMap},
};

void reportValue(std::ostream& log, const std::string& path, const char* key, const std::string& value,
                 const std::string& why, const std::string& kept) {
    // Named with its section: the keys' section of the same file has keys of the same names.
    reportUnusableSetting(log, path, ("[gamepad] " + std::string(key)).c_str(), value, why, kept);
}

// An absent or empty key gives the fallback silently; an unusable one gives it with a log line.
// Both bounds are themselves allowed.
float readBounded(const INIReader& reader, const std::string& path, std::ostream& log, const char* key,
                  float fallback, float low, float high) {
    const std::string text = reader.Get("gamepad", key, "");
    if (text.empty()) {
        return fallback;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // NaN has to be caught by isfinite, since both range comparisons are false for it and it would
    // pass.
    if (end == text.c_str() || !std::isfinite(value) || value < low || value > high) {
        char range[64];
        std::snprintf(range, sizeof range, "is no number from %g to %g", static_cast<double>(low),
                      static_cast<double>(high));
        char kept[32];
        std::snprintf(kept, sizeof kept, "%g", static_cast<double>(fallback));
        reportValue(log, path, key, text, range, kept);
        return fallback;
    }
    return static_cast<float>(value);
}

} // namespace

int gamepadButtonFromName(const std::string& name) {
    return nameIndex(buttonNames, 15, name);
}

const char* gamepadButtonName(int button) {
    return button >= 0 && button < 15 ? buttonNames[button] : "";
}

int gamepadAxisFromName(const std::string& name) {
    return nameIndex(axisNames, 6, name);
}

const char* gamepadAxisName(int axis) {
    return axis >= 0 && axis < 6 ? axisNames[axis] : "";
}

// The defaults use five different buttons, and a row changes only to a button no other action
// holds, so the five stay distinct throughout.
GamepadSettings readGamepadSettings(const INIReader& reader, const std::string& path, std::ostream& log) {
    const GamepadSettings defaults;
    GamepadSettings settings;
    for (const PadAction& action : padActions) {
        const std::string value = reader.Get("gamepad", action.key, "");
        if (value.empty()) {
            continue;
        }
        const int button = gamepadButtonFromName(value);
        const char* kept = gamepadButtonName(defaults.*action.member);
        if (button < 0) {
            reportValue(log, path, action.key, value, "is no gamepad button name", kept);
            continue;
        }
        const PadAction* taken = nullptr;
        // Actions further down the table still hold their defaults here. "jump = X" is therefore
        // refused while interact holds button 2, and jump keeps A.
        for (const PadAction& other : padActions) {
            if (&other != &action && settings.*other.member == button) {
                taken = &other;
            }
        }
        if (taken != nullptr) {
            reportValue(log, path, action.key, value, std::string("is already the button of ") + taken->key,
                        kept);
            continue;
        }
        settings.*action.member = button;
    }
    settings.lookSpeed = readBounded(reader, path, log, "look_speed", defaults.lookSpeed, 1.0f, 1000.0f);
    // The upper bound of 0.9 keeps the divisor 1 - deadZone in pastDeadZone well away from zero.
    settings.deadZone = readBounded(reader, path, log, "dead_zone", defaults.deadZone, 0.0f, 0.9f);
    settings.invertY = reader.GetBoolean("gamepad", "invert_y", defaults.invertY);
    settings.mappings = reader.Get("gamepad", "mappings", "");
    return settings;
}

// Scales the length and keeps the direction. With a dead zone of 0.2, (0.6, 0) becomes (0.4 / 0.8,
// 0) = (0.5, 0), and the corner (1, 1) is cut to length 1, about (0.71, 0.71).
Tilt pastDeadZone(float x, float y, float deadZone) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
        return {};
    }
    const float length = std::sqrt(x * x + y * y);
    // The second test matters for a dead zone of 0, where a centred stick would otherwise be
    // divided by its own zero length.
    if (length <= deadZone || length <= 0.0f) {
        return {};
    }
    const float scaled = std::fmin((length - deadZone) / (1.0f - deadZone), 1.0f);
    return {x / length * scaled, y / length * scaled};
}

// An event beyond the array's end is dropped. One update adds at most seven: one for each of three
// held actions and two for each of pause and map.
void GamepadReader::addAction(GamepadFrame& frame, Action action, bool press) const {
    if (frame.actionEvents < frame.actions.size()) {
        frame.actions[frame.actionEvents++] = {action, press};
    }
}

// Needs a call every frame with a pad, even outside menus, so that the held direction and its
// timer stay current. On equal tilt the vertical axis wins.
MenuMove GamepadReader::stickMenuMove(const Tilt& tilt, float dt) {
    MenuMove move = MenuMove::None;
    if (std::fabs(tilt.y) >= menuStickThreshold && std::fabs(tilt.y) >= std::fabs(tilt.x)) {
        move = tilt.y < 0.0f ? MenuMove::Up : MenuMove::Down;
    } else if (std::fabs(tilt.x) >= menuStickThreshold) {
        move = tilt.x < 0.0f ? MenuMove::Left : MenuMove::Right;
    }
    // A new direction acts at once and restarts the long delay. Returning to the centre also lands
    // here, so the next push counts as new.
    if (move != heldStickMove) {
        heldStickMove = move;
        repeatIn = menuRepeatDelay;
        return move;
    }
    if (move == MenuMove::None) {
        return move;
    }
    repeatIn -= dt;
    if (repeatIn > 0.0f) {
        return MenuMove::None;
    }
    // Added rather than assigned, so the overshoot is carried over: a timer at -0.01 waits 0.14 s
    // for the next repeat and the average pace holds.
    repeatIn += menuRepeatEvery;
    return move;
}

GamepadFrame GamepadReader::update(const GamepadState& state, float dt) {
    GamepadFrame frame;
    frame.connected = state.present && !wasPresent;
    frame.disconnected = !state.present && wasPresent;
    wasPresent = state.present;
    if (!state.present) {
        // Whatever was held is let go, or a walk or a jump would stick after the pad went away.
        const int held[] = {settings.jump, settings.interact, settings.fullMap};
        // Pairs with held by index. Pause and map are absent because their release is sent in the
        // same frame as their press.
        const Action actions[] = {Action::Jump, Action::Interact, Action::ShowFullMap};
        for (int i = 0; i < 3; ++i) {
            if (buttons.held(static_cast<std::size_t>(held[i]))) {
                addAction(frame, actions[i], false);
            }
        }
        buttons = ButtonEdges{};
        heldStickMove = MenuMove::None;
        return frame;
    }
    // A NaN would stay in repeatIn and make a held stick move the menu on every later frame. Zero
    // simply stops turning and repeating for this frame.
    if (!std::isfinite(dt) || dt < 0.0f) {
        dt = 0.0f;
    }

    const Tilt walk = pastDeadZone(state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y],
                                   settings.deadZone);
    frame.walkX = walk.x;
    frame.walkY = -walk.y; // the pad's y grows downward
    const Tilt look = pastDeadZone(state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X],
                                   state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y], settings.deadZone);
    // Square the tilt for fine aim near the centre and full speed at the rim.
    const float lookLength = std::sqrt(look.x * look.x + look.y * look.y);
    // Half tilt gives a quarter of the speed: 0.5 * 0.5 * 180 = 45 degrees per second, or 0.75
    // degrees in a frame of 1/60 s.
    frame.lookRight = look.x * lookLength * settings.lookSpeed * dt;
    frame.lookUp = (settings.invertY ? look.y : -look.y) * lookLength * settings.lookSpeed * dt;

    for (std::size_t button = 0; button < state.buttons.size(); ++button) {
        buttons.follow(button, state.buttons[button] != 0, InputDevice::Pad);
    }
    // Gives 1 for a press, -1 for a release and 0 for no change. The follow loop above must have
    // run first, and endFrame must come after the last use.
    const auto edge = [&](int button) {
        const auto index = static_cast<std::size_t>(button);
        return buttons.pressed(index) ? 1 : buttons.released(index) ? -1 : 0;
    };
    const std::pair<int, Action> heldActions[] = {{settings.jump, Action::Jump},
                                                  {settings.interact, Action::Interact},
                                                  {settings.fullMap, Action::ShowFullMap}};
    for (const auto& [button, action] : heldActions) {
        if (const int change = edge(button); change != 0) {
            addAction(frame, action, change > 0);
        }
    }
    // Pause and map act on the press, as P and M do.
    const std::pair<int, Action> pressActions[] = {{settings.pause, Action::Pause},
                                                   {settings.map, Action::ToggleMap}};
    for (const auto& [button, action] : pressActions) {
        if (edge(button) > 0) {
            addAction(frame, action, true);
            addAction(frame, action, false);
        }
    }

    // These buttons are fixed, whatever the settings say. With the defaults, one press of A yields
    // both Jump and Accept in the same frame.
    const std::pair<int, MenuMove> menuButtons[] = {
        {GLFW_GAMEPAD_BUTTON_DPAD_UP, MenuMove::Up},     {GLFW_GAMEPAD_BUTTON_DPAD_DOWN, MenuMove::Down},
        {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, MenuMove::Left}, {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, MenuMove::Right},
        {GLFW_GAMEPAD_BUTTON_A, MenuMove::Accept},       {GLFW_GAMEPAD_BUTTON_B, MenuMove::Back},
    };
    const MenuMove stickMove = stickMenuMove(walk, dt);
    frame.menu = stickMove;
    // A button overrides the stick's move, and the last row pressed wins, so Back beats Accept
    // when both go down together.
    for (const auto& [button, move] : menuButtons) {
        if (edge(button) > 0) {
            frame.menu = move;
        }
    }
    buttons.endFrame();
    return frame;
}

namespace {

#if defined(_WIN32)
// Compared letter for letter with a line's platform field, so the spelling has to match the one
// used in mapping files.
const char* const thisPlatform = "Windows";
#elif defined(__APPLE__)
const char* const thisPlatform = "Mac OS X";
#else
const char* const thisPlatform = "Linux";
#endif

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool isGuid(const std::string& text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

// The platform a line is for, "" when it names none.
std::string platformOf(const std::string& line) {
    const std::size_t at = line.find("platform:");
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t from = at + 9;
    // Without a closing comma the count becomes huge, and substr cuts it at the end of the line.
    return line.substr(from, line.find(',', from) - from);
}

} // namespace

// Adds to the lines already held instead of clearing them. The GUID is lowered for the key only;
// the stored line keeps its own spelling.
void GamepadMappings::parse(const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string guid = line.substr(0, line.find(','));
        // Equal sizes mean the line has no comma, so it is a bare GUID with no mapping behind it.
        // Comments fail the GUID test.
        if (!isGuid(guid) || guid.size() == line.size()) {
            continue;
        }
        const std::string platform = platformOf(line);
        if (platform.empty() || platform == thisPlatform) {
            lines[lowerCase(guid)] = line;
        }
    }
}

const std::string& GamepadMappings::lineFor(const std::string& guid) const {
    // Static because the function returns a reference, which must outlive the call even when
    // nothing is found.
    static const std::string none;
    const auto found = lines.find(lowerCase(guid));
    return found == lines.end() ? none : found->second;
}

void giveConnectedPadItsMapping(const GamepadMappings& mappings, int pad) {
    const char* guid = glfwGetJoystickGUID(pad);
    if (guid == nullptr) {
        return;
    }
    const std::string& line = mappings.lineFor(guid);
    if (!line.empty()) {
        glfwUpdateGamepadMappings(line.c_str());
    }
}

void loadGamepadMappings(const std::string& named, const std::string& configFolder, std::ostream& log,
                         GamepadMappings& into) {
    const std::string path = !named.empty()         ? named
                             : configFolder.empty() ? configFolder
                                                    : configFolder + "/gamecontrollerdb.txt";
    if (path.empty()) {
        return;
    }
    std::string text, why;
    const FileRead found = readRegularFile(path, maxGamepadMappingsBytes, text, why);
    // The file in the config folder is optional, so its absence is silent. A file the controls
    // name is expected to exist, and its absence is logged.
    if (found == FileRead::Missing && named.empty()) {
        return;
    }
    if (found == FileRead::Read && text.find('\0') != std::string::npos) {
        why = "it holds NUL bytes";
    } else if (found == FileRead::Read) {
        GamepadMappings mappings;
        mappings.parse(text);
        log << "Gamepad mappings read from '" << path << "': " << mappings.size() << " pads." << std::endl;
        // Replaced only after a successful read, so a failure leaves the earlier mappings in
        // place. It comes before the loop, which hands out lines from the new set.
        into = std::move(mappings);
        for (int pad = GLFW_JOYSTICK_1; pad <= GLFW_JOYSTICK_LAST; ++pad) {
            if (glfwJoystickPresent(pad)) {
                giveConnectedPadItsMapping(into, pad);
            }
        }
        return;
    }
    log << "ERROR: Could not read the gamepad mappings '" << path << "' (" << why << ")." << std::endl;
}
