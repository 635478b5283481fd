/*
 * Keeps one focused button across the menu screens and turns moves into a new focus or a press.
 * The focus is an index plus a flag saying whether it counts the layout's buttons or the extras;
 * move() joins both into one ring and splits them again at the end. Buttons are looked up in the
 * layout passed in, so no pointer into an old layout is kept.
 */
#include "app/menu_focus.h"

#include "app/menus.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

std::size_t buttonCount(const ScreenLayout& layout) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < layout.count; ++i) {
        count += layout.lines[i].action != ScreenAction::None ? 1 : 0;
    }
    return count;
}

} // namespace

const ScreenLine* MenuFocus::button(const ScreenLayout& layout, std::size_t button) {
    // Room for `maxScreenLines` buttons: the layout's count must not exceed that.
    std::array<const ScreenLine*, maxScreenLines> buttons{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < layout.count; ++i) {
        if (layout.lines[i].action != ScreenAction::None) {
            buttons[count++] = &layout.lines[i];
        }
    }
    // Screen y grows upwards, so the largest y comes first: boxes at 100, 300 and 200 give the
    // order 300, 200, 100. The stable sort keeps buttons of equal height in layout order.
    std::stable_sort(buttons.begin(), buttons.begin() + static_cast<std::ptrdiff_t>(count),
                     [](const ScreenLine* a, const ScreenLine* b) { return a->box.y > b->box.y; });
    return button < count ? buttons[button] : nullptr;
}

bool MenuFocus::noteScreen(GameState state) {
    if (state == lastState) {
        return false;
    }
    lastState = state;
    extraFocused = false;
    index = 0;
    return true;
}

void MenuFocus::point(GameState state, std::size_t button, bool extra) {
    // Must come first: on a new screen it resets the index that is set below.
    noteScreen(state);
    extraFocused = extra;
    index = button;
}

const ScreenLine* MenuFocus::litLine(const ScreenLayout& layout) const {
    return extraFocused ? nullptr : button(layout, index);
}

MenuFocus::Result MenuFocus::move(GameState state, const ScreenLayout& layout, MenuMove move,
                                  InputState& input, std::size_t extraButtons) {
    noteScreen(state);
    const std::size_t own = buttonCount(layout);
    const std::size_t count = own + extraButtons;
    // The buttons in one ring: the layout's own, then the extras.
    std::size_t at = extraFocused ? own + index : index;
    // The stored index can be too large when the screen now has fewer buttons.
    if (count == 0 || at >= count) {
        at = 0;
    }
    ScreenAction pressed = ScreenAction::None;
    switch (move) {
    case MenuMove::Up:
        // Adding `count` first keeps the unsigned value from wrapping. With 3 own buttons and 2
        // extras, Up from 0 gives (0 + 5 - 1) % 5 = 4, the second extra.
        at = count == 0 ? 0 : (at + count - 1) % count;
        break;
    case MenuMove::Down:
        at = count == 0 ? 0 : (at + 1) % count;
        break;
    case MenuMove::Accept:
        if (count != 0 && at >= own) {
            extraFocused = true;
            index = at - own;
            // No input flag is set for an extra; the caller reads pressedExtra() and acts itself.
            return PressedExtra;
        }
        if (const ScreenLine* line = button(layout, at)) {
            pressed = line->action;
        }
        break;
    case MenuMove::Back:
        // Back leaves a run's screens the way their own buttons do: the pause screen resumes, the
        // end screens go to the title; the title has nowhere to go back to.
        if (state == GameState::Paused) {
            pressed = ScreenAction::Start;
        } else if (state == GameState::Won || state == GameState::Lost) {
            pressed = ScreenAction::Back;
        }
        break;
    case MenuMove::Left:
    case MenuMove::Right:
    case MenuMove::None:
        break;
    }
    extraFocused = count != 0 && at >= own;
    index = extraFocused ? at - own : at;
    pressScreenAction(pressed, input);
    return pressed == ScreenAction::None ? Nothing : PressedButton;
}
