// One lit button per screen: the one Enter (or the pad's A) presses. Keys and the pad move it, the
// pointer moves it onto the button it comes onto, and a new screen starts on its first button.
#include "app/menu_focus.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

ScreenLayout buttons(std::initializer_list<ScreenAction> actions) {
    ScreenLayout layout;
    layout.lines[layout.count++] = ScreenLine{}; // a heading, no button
    for (ScreenAction action : actions) {
        ScreenLine line;
        line.action = action;
        layout.lines[layout.count++] = line;
    }
    return layout;
}

TEST(MenuFocusMoves, ArrowsAndThePadReachEveryButtonAndBackLeavesTheRunsScreens) {
    const ScreenLayout title = buttons({ScreenAction::Start, ScreenAction::Quit});
    MenuFocus focus;
    InputState input;
    EXPECT_EQ(focus.move(GameState::Title, title, MenuMove::Down, input, 1), MenuFocus::Nothing);
    EXPECT_EQ(focus.move(GameState::Title, title, MenuMove::Accept, input, 1), MenuFocus::PressedButton);
    EXPECT_TRUE(input.quitClicked);
    input = InputState{};
    focus.move(GameState::Title, title, MenuMove::Down, input, 1);
    EXPECT_TRUE(focus.onExtra());
    EXPECT_EQ(focus.move(GameState::Title, title, MenuMove::Accept, input, 1), MenuFocus::PressedExtra);
    EXPECT_FALSE(input.startClicked || input.quitClicked);
    focus.move(GameState::Title, title, MenuMove::Down, input, 1); // wraps to Start
    focus.move(GameState::Title, title, MenuMove::Accept, input, 1);
    EXPECT_TRUE(input.startClicked);

    const std::pair<GameState, bool InputState::*> backs[] = {
        {GameState::Paused, &InputState::startClicked}, // resumes
        {GameState::Won, &InputState::backClicked},
        {GameState::Lost, &InputState::backClicked},
    };
    for (const auto& [state, flag] : backs) {
        input = InputState{};
        focus.move(state, buttons({ScreenAction::Back}), MenuMove::Back, input);
        EXPECT_TRUE(input.*flag) << static_cast<int>(state);
    }
    input = InputState{};
    EXPECT_EQ(focus.move(GameState::Title, title, MenuMove::Back, input, 1), MenuFocus::Nothing)
        << "the title has nowhere to go back to";
}

// What Enter presses now: the layout's action, or the extra button's number.
std::string enterPresses(MenuFocus focus, GameState state, const ScreenLayout& layout, std::size_t extras) {
    InputState input;
    const MenuFocus::Result result = focus.move(state, layout, MenuMove::Accept, input, extras);
    if (result == MenuFocus::PressedExtra) {
        return "extra " + std::to_string(focus.pressedExtra());
    }
    return input.startClicked ? "start" : input.quitClicked ? "quit" : input.backClicked ? "back" : "nothing";
}

// Lit is what Enter presses, after any mix of moves and pointing.
TEST(MenuFocusLit, TheLitButtonIsTheOneEnterPresses) {
    const ScreenLayout title = buttons({ScreenAction::Start, ScreenAction::Quit});
    const struct {
        const char* what;
        void (*steps)(MenuFocus&, const ScreenLayout&);
        const char* pressed;
        int litLine; // the layout's line lit, -1 for an extra button
    } cases[] = {
        {"a new screen starts on its first button", [](MenuFocus&, const ScreenLayout&) {}, "start", 1},
        {"down moves to Quit",
         [](MenuFocus& f, const ScreenLayout& l) {
             InputState in;
             f.move(GameState::Title, l, MenuMove::Down, in, 2);
         },
         "quit", 2},
        {"the pointer onto Quit", [](MenuFocus& f, const ScreenLayout&) { f.point(GameState::Title, 1); },
         "quit", 2},
        {"the pointer onto the Options button",
         [](MenuFocus& f, const ScreenLayout&) { f.point(GameState::Title, 0, true); }, "extra 0", -1},
        {"the pointer onto the cave button, then down wraps to Start",
         [](MenuFocus& f, const ScreenLayout& l) {
             f.point(GameState::Title, 1, true);
             InputState in;
             f.move(GameState::Title, l, MenuMove::Down, in, 2);
         },
         "start", 1},
        {"up from Start reaches the last extra",
         [](MenuFocus& f, const ScreenLayout& l) {
             InputState in;
             f.move(GameState::Title, l, MenuMove::Up, in, 2);
         },
         "extra 1", -1},
        {"keys after the pointer win: pointed at Options, then up to Quit",
         [](MenuFocus& f, const ScreenLayout& l) {
             f.point(GameState::Title, 0, true);
             InputState in;
             f.move(GameState::Title, l, MenuMove::Up, in, 2);
         },
         "quit", 2},
        {"another screen shown resets the focus",
         [](MenuFocus& f, const ScreenLayout&) {
             f.point(GameState::Title, 1);
             f.noteScreen(GameState::Playing);
             f.noteScreen(GameState::Title);
         },
         "start", 1},
        {"the same screen shown again keeps it",
         [](MenuFocus& f, const ScreenLayout&) {
             f.point(GameState::Title, 1);
             f.noteScreen(GameState::Title);
         },
         "quit", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuFocus focus;
        focus.noteScreen(GameState::Title);
        c.steps(focus, title);
        EXPECT_EQ(enterPresses(focus, GameState::Title, title, 2), c.pressed);
        const ScreenLine* lit = focus.litLine(title);
        if (c.litLine < 0) {
            EXPECT_EQ(lit, nullptr) << "an extra button is lit: none of the layout's";
        } else {
            EXPECT_EQ(lit, &title.lines[static_cast<std::size_t>(c.litLine)]);
        }
    }
}

// The focus moves from the top of the window down, whatever order the lines are drawn in: the end
// screens draw Menu before Retry, which stands above it.
TEST(MenuFocusLit, TheFocusMovesFromTheTopDown) {
    ScreenLayout won = buttons({ScreenAction::Back, ScreenAction::Start});
    won.lines[1].box.y = 120.0f; // Menu
    won.lines[2].box.y = 190.0f; // Retry
    MenuFocus focus;
    EXPECT_EQ(enterPresses(focus, GameState::Won, won, 0), "start")
        << "a new screen starts on its top button";
    InputState input;
    focus.move(GameState::Won, won, MenuMove::Down, input);
    EXPECT_EQ(focus.litLine(won), &won.lines[1]) << "down goes down, to Menu";
    EXPECT_EQ(enterPresses(focus, GameState::Won, won, 0), "back");
}

// A focus left beyond a screen's buttons (a screen with fewer of them) lands on its first.
TEST(MenuFocusLit, AFocusBeyondTheButtonsFallsBackToTheFirst) {
    MenuFocus focus;
    focus.point(GameState::Won, 5);
    const ScreenLayout won = buttons({ScreenAction::Back, ScreenAction::Start});
    EXPECT_EQ(enterPresses(focus, GameState::Won, won, 0), "back");
    focus.point(GameState::Paused, 3, true);
    const ScreenLayout paused = buttons({ScreenAction::Start, ScreenAction::Back});
    EXPECT_EQ(enterPresses(focus, GameState::Paused, paused, 1), "start");
}

} // namespace
