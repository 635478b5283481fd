#pragma once

#include "app/key_bindings.h"

#include <cstddef>
#include <cstdint>

// What the player asks of the game, whatever device asked it. The bindings turn keys, mouse buttons
// and a pad's buttons into these; the world and the menus hear only these (the stick's walk and look
// come as amounts beside them, the mouse's look as the pointer's travel).
enum class Action : std::uint8_t {
    MoveForward,
    MoveBack,
    MoveLeft,
    MoveRight,
    Jump,
    Interact,
    ToggleMap,
    Pause,
    Screenshot,
    ToggleFullScreen,
    // The whole map over the picture while held.
    ShowFullMap,
    // Quits the game, or pauses a run when the player's Options say so.
    Escape,
    // The debug views, on keys of their own.
    ToggleWireframe,
    ToggleCulling,
    ToggleNormals,
    ToggleTexcoords,
    ToggleNormalMapping,
    // The menus' keys: the arrows and Enter as they are, whatever the bindings.
    MenuUp,
    MenuDown,
    MenuAccept,
    Count
};

inline constexpr std::size_t actionCount = static_cast<std::size_t>(Action::Count);
// No action: a key or button that does nothing.
inline constexpr Action noAction = Action::Count;

// One press or release of an action.
struct ActionEvent {
    Action action = noAction;
    bool press = false;
};

// "MoveForward", ...; "" for noAction.
const char* actionName(Action action);

// Which key does which action, from the player's bindings and the fixed keys.
class ActionMap {
public:
    explicit ActionMap(const KeyBindings& bindings = defaultKeyBindings()) : keys(bindings) {}

    // What a key asks for outside the menus; noAction for a key that does nothing. The full-screen
    // key acts only together with Alt.
    Action playAction(int key, int modifiers) const;
    // What a key asks of a menu: the arrows and Enter (without Alt); noAction otherwise.
    static Action menuAction(int key, int modifiers);
    // The key that does `action` now: its binding, its fixed key or the menu's key; -1 for none.
    int keyOf(Action action) const;

    const KeyBindings& bindings() const { return keys; }

private:
    KeyBindings keys;
};

// Where one press or release of a mouse button goes.
struct MouseButtonRoute {
    bool toOptions = false; // the key a waiting key row of the Options screen binds
    bool toAction = false;  // its bound action
    bool toScreens = false; // a click on the screens, which pair presses with releases
};
// The left and right buttons click on the screens, and do their bound action only when pressed in a
// run (not in the title's preview, which a click ends); the others do their action wherever they are
// pressed, as keys do. A release reaches the action wherever it comes, so a walk held on a button stops
// even when the run paused meanwhile, and the screens too.
MouseButtonRoute routeMouseButton(int button, bool press, bool bound, bool optionsWaiting, bool inRun,
                                  bool preview);

// The key of `action` in the default bindings. Input scripts, demos and recordings name actions by
// these keys, so that they replay the same whatever the player's bindings are.
int defaultKeyOf(Action action);
