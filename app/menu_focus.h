#pragma once

#include "app/gamepad.h"
#include "render/menu_screens.h"

// The menus without a mouse: one button of the screen has the focus; up and down (arrows, d-pad,
// stick) move it, Enter or A presses it, B goes back. The press sets the same flag a click would.
class MenuFocus {
public:
    // What a move did: nothing, pressed a button of the layout (its flag is set), or pressed the
    // extra button after the layout's own (the Options button).
    enum Result { Nothing, PressedButton, PressedExtra };
    static constexpr Result extraPressed = PressedExtra;

    // Acts on one move in `state` with its `layout` and `extraButtons` after its buttons.
    Result move(GameState state, const ScreenLayout& layout, MenuMove move, InputState& input,
                std::size_t extraButtons = 0);
    // The focused button's index among the layout's buttons (the extra one comes last).
    std::size_t focused() const { return index; }
    // Whether an extra button has the focus, and which (0: the first after the layout's own).
    bool onExtra() const { return extraFocused; }
    std::size_t focusedExtra() const { return extraIndex; }

private:
    bool extraFocused = false;
    std::size_t extraIndex = 0;
    GameState lastState = GameState::Quit;
    std::size_t index = 0;
};
