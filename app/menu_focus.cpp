#include "app/menu_focus.h"

#include "app/menus.h"

namespace {

std::size_t buttonCount(const ScreenLayout& layout) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < layout.count; ++i) {
        count += layout.lines[i].action != ScreenAction::None ? 1 : 0;
    }
    return count;
}

ScreenAction buttonAction(const ScreenLayout& layout, std::size_t button) {
    for (std::size_t i = 0; i < layout.count; ++i) {
        if (layout.lines[i].action != ScreenAction::None && button-- == 0) {
            return layout.lines[i].action;
        }
    }
    return ScreenAction::None;
}

} // namespace

MenuFocus::Result MenuFocus::move(GameState state, const ScreenLayout& layout, MenuMove move,
                                  InputState& input, std::size_t extraButtons) {
    if (state != lastState) {
        // A new screen starts on its first button.
        lastState = state;
        index = 0;
    }
    const std::size_t own = buttonCount(layout);
    const std::size_t count = own + extraButtons;
    const auto noteExtra = [&] {
        extraFocused = index >= own && index < count;
        extraIndex = extraFocused ? index - own : 0;
    };
    extraFocused = false;
    if (count == 0 || move == MenuMove::None) {
        noteExtra();
        return Nothing;
    }
    ScreenAction pressed = ScreenAction::None;
    switch (move) {
    case MenuMove::Up:
        index = (index + count - 1) % count;
        break;
    case MenuMove::Down:
        index = (index + 1) % count;
        break;
    case MenuMove::Accept:
        if (index % count >= own) {
            index %= count;
            noteExtra();
            return PressedExtra;
        }
        pressed = buttonAction(layout, index % count);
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
    noteExtra();
    pressScreenAction(pressed, input);
    return pressed == ScreenAction::None ? Nothing : PressedButton;
}
