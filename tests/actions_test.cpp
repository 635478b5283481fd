// Keys become actions through the player's bindings; everything past that speaks in actions.
#include "app/actions.h"
#include "app/input.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The table runs against a map built without arguments, so it pins the default bindings. Rows with
// noAction matter as much as the rest: they prove that plain Enter, Up and Q do nothing in play,
// although Enter and Up mean something in the menus.
TEST(ActionMap, DefaultKeysFixedKeysAndAltEnter) {
    const ActionMap map;
    const struct {
        int key;
        int modifiers;
        Action action;
    } cases[] = {
        {GLFW_KEY_W, 0, Action::MoveForward},
        {GLFW_KEY_S, 0, Action::MoveBack},
        {GLFW_KEY_A, 0, Action::MoveLeft},
        {GLFW_KEY_D, 0, Action::MoveRight},
        {GLFW_KEY_SPACE, 0, Action::Jump},
        {GLFW_KEY_E, 0, Action::Interact},
        {GLFW_KEY_M, 0, Action::ToggleMap},
        {GLFW_KEY_P, 0, Action::Pause},
        {GLFW_KEY_F12, 0, Action::Screenshot},
        {GLFW_KEY_ENTER, GLFW_MOD_ALT, Action::ToggleFullScreen},
        {GLFW_KEY_ENTER, 0, noAction},
        {GLFW_KEY_ESCAPE, 0, Action::Escape},
        {GLFW_KEY_F1, 0, Action::ToggleWireframe},
        {GLFW_KEY_F2, 0, Action::ToggleCulling},
        {GLFW_KEY_L, 0, Action::ToggleNormals},
        {GLFW_KEY_T, 0, Action::ToggleTexcoords},
        {GLFW_KEY_N, 0, Action::ToggleNormalMapping},
        {GLFW_KEY_UP, 0, noAction},
        {GLFW_KEY_Q, 0, noAction},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(map.playAction(c.key, c.modifiers), c.action) << keyNameOf(c.key);
        // A noAction row has no default key to compare. For the others the lookup must also work
        // backwards: W gives MoveForward, and MoveForward must give W. For ToggleFullScreen that
        // key is Enter alone, since defaultKeyOf returns a key without its modifier.
        if (c.action != noAction) {
            EXPECT_EQ(defaultKeyOf(c.action), c.key) << actionName(c.action);
        }
    }
    // menuAction is called on the class, not on a map, so a player's bindings cannot reach it and
    // the menus keep their keys even after W or Up is bound to something else.
    EXPECT_EQ(ActionMap::menuAction(GLFW_KEY_UP, 0), Action::MenuUp);
    EXPECT_EQ(ActionMap::menuAction(GLFW_KEY_DOWN, 0), Action::MenuDown);
    EXPECT_EQ(ActionMap::menuAction(GLFW_KEY_KP_ENTER, 0), Action::MenuAccept);
    EXPECT_EQ(ActionMap::menuAction(GLFW_KEY_ENTER, GLFW_MOD_ALT), noAction) << "Alt+Enter is the window's";
    EXPECT_EQ(ActionMap::menuAction(GLFW_KEY_W, 0), noAction);
}

TEST(ActionMap, ABindingMovesTheActionAndFreesItsOldKey) {
    KeyBindings keys = defaultKeyBindings();
    // Up is chosen because it is unbound in play by default but moves through the menus. Taking it
    // for walking therefore shows that a menu key may be bound for a run.
    keys.forward = GLFW_KEY_UP;
    keys.fullscreen = GLFW_KEY_F11;
    const ActionMap map(keys);
    EXPECT_EQ(map.playAction(GLFW_KEY_UP, 0), Action::MoveForward);
    EXPECT_EQ(map.playAction(GLFW_KEY_W, 0), noAction);
    EXPECT_EQ(map.keyOf(Action::MoveForward), GLFW_KEY_UP);
    // defaultKeyOf ignores the map and keeps answering W, while keyOf answers with the bound key,
    // Up. Code that wants the key the player really presses has to ask the map.
    EXPECT_EQ(defaultKeyOf(Action::MoveForward), GLFW_KEY_W) << "scripts keep naming it W";
    // Alt belongs to the action and not to the Enter key. After the move to F11 it is still
    // Alt+F11 that switches the full screen, and F11 alone gives noAction.
    EXPECT_EQ(map.playAction(GLFW_KEY_F11, GLFW_MOD_ALT), Action::ToggleFullScreen);
    EXPECT_EQ(map.playAction(GLFW_KEY_F11, 0), noAction);
    // Escape is a fixed key: it is found through keyOf like a bound one, but the changed bindings
    // leave it where it was.
    EXPECT_EQ(map.keyOf(Action::Escape), GLFW_KEY_ESCAPE);
}

TEST(ActionMap, EveryActionHasOneNameAndOneDefaultKey) {
    std::set<std::string> names;
    std::set<int> keys;
    // Walking by number relies on the actions having the values 0 to actionCount - 1 without gaps.
    // An action added inside that range is tested here without a change to this loop.
    for (std::size_t i = 0; i < actionCount; ++i) {
        const Action action = static_cast<Action>(i);
        // insert reports in second whether the value was new, so a name that two actions share
        // fails at the later one.
        EXPECT_TRUE(names.insert(actionName(action)).second) << actionName(action);
        // Enter is the menus' and, with Alt, the full screen's.
        if (action != Action::MenuAccept) {
            // MenuAccept is left out because it shares Enter with ToggleFullScreen; putting it
            // into the set would report a clash that is intended.
            EXPECT_TRUE(keys.insert(defaultKeyOf(action)).second) << actionName(action);
        }
        // This check stands outside the condition so that MenuAccept, too, must have a real key.
        EXPECT_GE(defaultKeyOf(action), 0) << actionName(action);
    }
    // noAction is outside the counted range, yet its name must be an empty string that can be
    // printed, not a null pointer.
    EXPECT_STREQ(actionName(noAction), "");
}

// The same flags whether the action came from a key or from a pad's button.
TEST(ApplyAction, HeldActionsFollowPressAndReleaseAndSwitchesActOnTheirEdge) {
    InputState input;
    RendererSettings renderer;
    applyAction(input, renderer, Action::MoveForward, true);
    EXPECT_TRUE(input.moveForward);
    // A held action copies the pressed state into its flag, whereas the map flips its flag on the
    // press. The release that follows must leave showMap true, or the map would show only while
    // the key is down.
    applyAction(input, renderer, Action::ToggleMap, true);
    EXPECT_TRUE(input.showMap);
    applyAction(input, renderer, Action::ToggleMap, false);
    EXPECT_TRUE(input.showMap) << "the map switches on the press only";
    // The starting value is remembered rather than assumed, so the test holds for either default
    // of wireframe. If it starts false, the release must answer PolygonModeLine; if it starts
    // true, PolygonModeFill.
    const bool wireframe = renderer.wireframe;
    EXPECT_EQ(applyAction(input, renderer, Action::ToggleWireframe, true), KeyResponse::None);
    EXPECT_EQ(renderer.wireframe, wireframe) << "debug switches wait for the release";
    EXPECT_EQ(applyAction(input, renderer, Action::ToggleWireframe, false),
              wireframe ? KeyResponse::PolygonModeFill : KeyResponse::PolygonModeLine);
    // Escape answers on the release as well, so the window is asked to close when the key comes
    // up.
    EXPECT_EQ(applyAction(input, renderer, Action::Escape, false), KeyResponse::CloseWindow);
    EXPECT_EQ(applyAction(input, renderer, Action::MenuAccept, true), KeyResponse::None)
        << "menu actions are the menus'";
}

// A mouse button is a click on the screens, the key a waiting Options row binds, or its action.
TEST(MouseButtons, ClicksStayTheScreensAndBoundButtonsActInARun) {
    const int left = GLFW_MOUSE_BUTTON_LEFT, right = GLFW_MOUSE_BUTTON_RIGHT,
              middle = GLFW_MOUSE_BUTTON_MIDDLE, side = GLFW_MOUSE_BUTTON_4;
    struct Case {
        const char* name;
        int button;
        // The rows are filled by position: first the five conditions in this order, then the three
        // expected routes. Swapping two fields here would still compile and silently change what
        // the rows mean.
        bool press, bound, optionsWaiting, inRun, preview;
        bool toOptions, toAction, toScreens;
    };
    const Case cases[] = {
        {"an unbound click on a screen", left, true, false, false, false, false, false, false, true},
        {"an unbound click in a run", left, true, false, false, true, false, false, false, true},
        {"a bound right button in a run is its action only", right, true, true, false, true, false, false,
         true, false},
        {"a bound left button on a screen still clicks", left, true, true, false, false, false, false, false,
         true},
        {"a bound right button on a screen still clicks", right, true, true, false, false, false, false,
         false, true},
        {"a bound middle button acts on a screen too, as a key does", middle, true, true, false, false, false,
         false, true, false},
        {"a bound side button acts in a run", side, true, true, false, true, false, false, true, false},
        {"a waiting Options row takes any button", side, true, false, true, false, false, true, false, false},
        {"even a bound left one", left, true, true, true, false, false, true, false, false},
        {"a click in the title's preview is the screens' (it ends it)", left, true, true, false, false, true,
         false, false, true},
        {"a bound release lets its action go wherever it comes", right, false, true, false, false, false,
         false, true, true},
        {"and in a run", right, false, true, false, true, false, false, true, true},
        {"but not a click's in the preview", left, false, true, false, false, true, false, false, true},
        {"an unbound release is the screens'", middle, false, false, true, false, false, false, false, true},
    };
    // A release can go two ways at once: for a bound right button outside the preview both
    // toAction and toScreens are true. That way an action begun in a run is let go even if a
    // screen has opened meanwhile.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MouseButtonRoute route =
            routeMouseButton(c.button, c.press, c.bound, c.optionsWaiting, c.inRun, c.preview);
        // The three routes are compared one by one, so a failure shows which receiver was wrong,
        // and the trace above adds the row's name.
        EXPECT_EQ(route.toOptions, c.toOptions);
        EXPECT_EQ(route.toAction, c.toAction);
        EXPECT_EQ(route.toScreens, c.toScreens);
    }
}

} // namespace
