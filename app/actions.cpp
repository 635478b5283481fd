/*
 * Finds the action of a key and the key of an action, and decides where mouse buttons go. Two
 * tables carry the keys: the bound actions, paired by index with boundActions, and the fixed keys.
 * Both directions search the bindings before the fixed keys, so a binding placed on a fixed key
 * hides that key's own action in play. Routing a mouse button depends on its arguments alone.
 */
#include "app/actions.h"

#include <GLFW/glfw3.h>

#include <iterator>

namespace {

struct FixedAction {
    Action action;
    int key;
};

// Keys no binding moves (see fixedKeys).
const FixedAction fixedActions[] = {
    {Action::Escape, GLFW_KEY_ESCAPE},     {Action::ToggleWireframe, GLFW_KEY_F1},
    {Action::ToggleCulling, GLFW_KEY_F2},  {Action::ToggleNormals, GLFW_KEY_L},
    {Action::ToggleTexcoords, GLFW_KEY_T}, {Action::ToggleNormalMapping, GLFW_KEY_N},
    {Action::MenuUp, GLFW_KEY_UP},         {Action::MenuDown, GLFW_KEY_DOWN},
    {Action::MenuAccept, GLFW_KEY_ENTER},
};

// The bindable actions in the order of boundActions.
const Action boundOrder[] = {
    Action::MoveForward, Action::MoveBack,  Action::MoveLeft, Action::MoveRight,  Action::Jump,
    Action::Interact,    Action::ToggleMap, Action::Pause,    Action::Screenshot, Action::ToggleFullScreen,
    Action::ShowFullMap};
// Equal sizes do not prove equal order: two swapped entries would still compile and give each
// action the other's key.
static_assert(std::size(boundOrder) == std::size(boundActions));

const char* const names[] = {"MoveForward",   "MoveBack",         "MoveLeft",        "MoveRight",
                             "Jump",          "Interact",         "ToggleMap",       "Pause",
                             "Screenshot",    "ToggleFullScreen", "ShowFullMap",     "Escape",          "ToggleWireframe",
                             "ToggleCulling", "ToggleNormals",    "ToggleTexcoords", "ToggleNormalMapping",
                             "MenuUp",        "MenuDown",         "MenuAccept"};
// actionName indexes by the enum's value, so a new Action needs its name at the same position;
// only the count is checked here.
static_assert(std::size(names) == actionCount);

bool isMenuAction(Action action) {
    return action == Action::MenuUp || action == Action::MenuDown || action == Action::MenuAccept;
}

int boundKeyOf(const KeyBindings& keys, Action action) {
    for (std::size_t i = 0; i < std::size(boundOrder); ++i) {
        if (boundOrder[i] == action) {
            return keys.*boundActions[i].member;
        }
    }
    for (const FixedAction& fixed : fixedActions) {
        if (fixed.action == action) {
            return fixed.key;
        }
    }
    return -1;
}

} // namespace

const char* actionName(Action action) {
    // noAction equals Count, one past the last name, so it must not reach the array.
    return action == noAction ? "" : names[static_cast<std::size_t>(action)];
}

Action ActionMap::playAction(int key, int modifiers) const {
    for (std::size_t i = 0; i < std::size(boundOrder); ++i) {
        if (keys.*boundActions[i].member != key) {
            continue;
        }
        // Returns at once instead of searching on: with full screen bound to L, plain L does
        // nothing rather than toggling the normals.
        if (boundOrder[i] == Action::ToggleFullScreen && (modifiers & GLFW_MOD_ALT) == 0) {
            return noAction;
        }
        return boundOrder[i];
    }
    for (const FixedAction& fixed : fixedActions) {
        // The arrows and Enter act in play only through a binding, which the loop above has
        // already found.
        if (fixed.key == key && !isMenuAction(fixed.action)) {
            return fixed.action;
        }
    }
    return noAction;
}

// Reads neither table, so rebinding cannot take the menus' keys away; the keypad's Enter accepts
// too.
Action ActionMap::menuAction(int key, int modifiers) {
    switch (key) {
    case GLFW_KEY_UP:
        return Action::MenuUp;
    case GLFW_KEY_DOWN:
        return Action::MenuDown;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER:
        return (modifiers & GLFW_MOD_ALT) == 0 ? Action::MenuAccept : noAction;
    default:
        return noAction;
    }
}

int ActionMap::keyOf(Action action) const {
    return boundKeyOf(keys, action);
}

MouseButtonRoute routeMouseButton(int button, bool press, bool bound, bool optionsWaiting, bool inRun,
                                  bool preview) {
    const bool clicks = button == GLFW_MOUSE_BUTTON_LEFT || button == GLFW_MOUSE_BUTTON_RIGHT;
    MouseButtonRoute route;
    if (!press) {
        // A release ignores optionsWaiting and inRun, so an action begun in a run still ends after
        // the state has changed.
        route.toAction = bound && !(preview && clicks);
        route.toScreens = true;
    } else if (optionsWaiting) {
        route.toOptions = true;
    } else if (bound && (inRun || !clicks)) {
        route.toAction = true;
    } else {
        route.toScreens = true;
    }
    return route;
}

int defaultKeyOf(Action action) {
    // Built on the first call and kept; the player's bindings never enter it.
    static const KeyBindings defaults = defaultKeyBindings();
    return boundKeyOf(defaults, action);
}
