#pragma once

#include "app/actions.h"
#include "world/input_state.h"

#include <INIReader.h>

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <utility>

// A gamepad in the layout of GLFW's gamepad API (its built-in and loaded mappings turn any known
// pad into it): left stick walks, right stick looks, buttons ask for actions, and in menus the d-pad
// or the left stick moves and A / B choose and go back. The reader is pure logic on a state, so
// tests hand it states of a pad that is not there.

// One pad's state as glfwGetGamepadState reports it (axes -1..1, stick y down positive).
struct GamepadState {
    bool present = false;                    // a pad with a gamepad mapping is connected
    const char* name = nullptr;              // the window system's name for it, while present
    std::array<float, 6> axes{};             // GLFW_GAMEPAD_AXIS_*
    std::array<unsigned char, 15> buttons{}; // GLFW_GAMEPAD_BUTTON_*, 1 = pressed
};

struct GamepadSettings {
    int jump = 0;             // GLFW_GAMEPAD_BUTTON_A
    int interact = 2;         // X
    int pause = 7;            // START
    int map = 6;              // BACK
    int fullMap = 4;          // LEFT_BUMPER, held: the whole map
    float lookSpeed = 180.0f; // degrees per second at full tilt of the look stick
    float deadZone = 0.2f;    // stick tilt below this counts as none
    bool invertY = false;     // look stick up looks down
    std::string mappings;     // a file of SDL_GAMECONTROLLERCONFIG-style lines for pads GLFW does not know
};

// GLFW's button names without GLFW_GAMEPAD_BUTTON_, in any case ("A", "start", "DPAD_UP"); -1 for none.
int gamepadButtonFromName(const std::string& name);
const char* gamepadButtonName(int button);
// GLFW's axis names without GLFW_GAMEPAD_AXIS_ ("LEFT_X", "right_trigger"); -1 for none.
int gamepadAxisFromName(const std::string& name);
const char* gamepadAxisName(int axis);

// The [gamepad] section of the controls file. A wrong value keeps its default with one line naming
// the file, the key and the value; so does a button that two actions would share.
GamepadSettings readGamepadSettings(const INIReader& reader, const std::string& path, std::ostream& log);

// A stick's tilt past the dead zone, rescaled so the edge of the dead zone is 0 and full tilt is 1;
// the length never exceeds 1 (a square pad's corners reach 1.41).
struct Tilt {
    float x = 0.0f;
    float y = 0.0f;
};
Tilt pastDeadZone(float x, float y, float deadZone);

enum class MenuMove { None, Up, Down, Left, Right, Accept, Back };

// What one frame of the pad asks of the game.
struct GamepadFrame {
    float walkX = 0.0f, walkY = 0.0f;      // right and forward, length up to 1
    float lookRight = 0.0f, lookUp = 0.0f; // degrees to turn in this frame
    // Its buttons' actions pressed or let go this frame, in order.
    std::array<ActionEvent, 8> actions{};
    std::size_t actionEvents = 0;
    MenuMove menu = MenuMove::None;
    bool connected = false;    // a pad appeared this frame
    bool disconnected = false; // the pad went away this frame
};

class GamepadReader {
public:
    explicit GamepadReader(const GamepadSettings& settings = {}) : settings(settings) {}
    void setSettings(const GamepadSettings& newSettings) { settings = newSettings; }
    const GamepadSettings& getSettings() const { return settings; }

    // One frame of `dt` seconds with the pad in `state`.
    GamepadFrame update(const GamepadState& state, float dt);

private:
    void addAction(GamepadFrame& frame, Action action, bool press) const;
    MenuMove stickMenuMove(const Tilt& tilt, float dt);

    GamepadSettings settings;
    bool wasPresent = false;
    ButtonEdges buttons; // GLFW_GAMEPAD_BUTTON_*, over updates

    MenuMove heldStickMove = MenuMove::None;
    float repeatIn = 0.0f;
};

// Mappings for pads the window system does not know, from a file of SDL_GAMECONTROLLERCONFIG lines:
// one line for each pad's GUID, a later line for a GUID replacing an earlier one, lines for other
// systems passed over. The window system looks for a pad through every line it holds for each line it
// is given, so a large file handed to it whole costs time by its square (a 4 MB file took seconds):
// it is given only the lines of the pads that are connected, when they connect.
class GamepadMappings {
public:
    // Reads the lines of `text`; comments and lines that are no mapping are passed over.
    void parse(const std::string& text);
    std::size_t size() const { return lines.size(); }
    // The line for a pad's GUID (any case), "" when there is none.
    const std::string& lineFor(const std::string& guid) const;

private:
    std::unordered_map<std::string, std::string> lines; // by GUID in lower case
};

// A mappings file is at most this large.
constexpr std::size_t maxGamepadMappingsBytes = 4u << 20;

// The mappings the controls name, else gamecontrollerdb.txt in `configFolder` when there is one. A
// named file, and one in the folder that cannot be used, get one line on `log`: only a regular file of
// at most maxGamepadMappingsBytes without NUL bytes is read, and a FIFO or a device is never waited
// for. The mappings go to every pad that is connected and are kept in `into` for the pads that
// connect later (see giveConnectedPadItsMapping).
void loadGamepadMappings(const std::string& named, const std::string& configFolder, std::ostream& log,
                         GamepadMappings& into);
// A pad that just connected gets its line of `mappings`, if there is one.
void giveConnectedPadItsMapping(const GamepadMappings& mappings, int pad);
