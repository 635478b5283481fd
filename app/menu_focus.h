#pragma once

#include "app/gamepad.h"
#include "render/menu_screens.h"

// The menus' one lit button: the one Enter or the pad's A presses. Up and down (arrows, d-pad, stick)
// move it, the pointer moves it onto the button it comes onto, B goes back. Each screen has its own
// buttons (the layout's) and may have extra ones after them (the Options button, the cave button),
// which the app draws and presses itself. The press sets the same flag a click would.
class MenuFocus {
public:
    // What a move did: nothing, pressed a button of the layout (its flag is set), or pressed an
    // extra button (pressedExtra() says which).
    enum Result { Nothing, PressedButton, PressedExtra };
    static constexpr Result extraPressed = PressedExtra;

    // Once a frame, the state shown: a new screen starts on its first button (the top one); true
    // when the screen is new.
    bool noteScreen(GameState state);
    // Acts on one move in `state` with its `layout` and `extraButtons` after its buttons.
    Result move(GameState state, const ScreenLayout& layout, MenuMove move, InputState& input,
                std::size_t extraButtons = 0);
    // The pointer came onto a button of `state`: the layout's own `button`-th from the top, or with
    // `extra` the `button`-th extra one.
    void point(GameState state, std::size_t button, bool extra = false);

    // The focused button's index among the layout's buttons (from the top down), or among the extras
    // when onExtra().
    std::size_t focused() const { return index; }
    bool onExtra() const { return extraFocused; }
    bool onExtra(std::size_t extra) const { return extraFocused && index == extra; }
    // The `button`-th button of `layout` from the top of the window down (the order the focus moves
    // in, whatever order the lines are drawn in), or null.
    static const ScreenLine* button(const ScreenLayout& layout, std::size_t button);
    // The line of `layout` that is lit, or null when an extra button has the focus.
    const ScreenLine* litLine(const ScreenLayout& layout) const;
    // The line points into the layout: a temporary one would be gone before it is read.
    const ScreenLine* litLine(const ScreenLayout&& layout) const = delete;
    // The extra button the last PressedExtra pressed.
    std::size_t pressedExtra() const { return index; }

private:
    GameState lastState = GameState::Quit;
    bool extraFocused = false;
    std::size_t index = 0;
};
