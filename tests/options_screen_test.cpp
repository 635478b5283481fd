// The Options screen and the menus' focus without a window: rows change in steps, a key row takes the
// next key or refuses it with the reason the controls file gives, every change is handed out once
// with the file and key it is kept under, and the arrows and the pad reach every button.
#include "app/menu_focus.h"
#include "app/options_screen.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> changesOf(OptionsScreen& screen) {
    std::vector<std::string> all;
    OptionChange change;
    while (screen.takeChange(change)) {
        all.push_back(std::string(change.section) + "." + change.key + "=" + change.value);
    }
    return all;
}

void press(OptionsScreen& screen, int key) {
    screen.key(key, GLFW_PRESS);
    screen.key(key, GLFW_RELEASE);
}

void down(OptionsScreen& screen, int rows) {
    for (int i = 0; i < rows; ++i) {
        press(screen, GLFW_KEY_DOWN);
    }
}

TEST(OptionsRows, StepsChangeValuesWithinTheirRangeAndHandOutEachChangeOnce) {
    OptionsScreen screen;
    OptionValues values;
    values.renderScale = 0.3f;
    screen.open(values);
    down(screen, 1); // render scale
    press(screen, GLFW_KEY_LEFT);
    press(screen, GLFW_KEY_LEFT); // not below 0.25
    down(screen, 1);              // sensitivity 0.1
    press(screen, GLFW_KEY_LEFT);
    down(screen, 13); // camera shake
    press(screen, GLFW_KEY_RIGHT);
    press(screen, GLFW_KEY_RIGHT);
    press(screen, GLFW_KEY_RIGHT); // off, then full again
    EXPECT_EQ(changesOf(screen),
              (std::vector<std::string>{"renderer.render_scale=0.25", "renderer.render_scale=0.25",
                                        "camera.sensitivity=0.080", "camera.shake=half", "camera.shake=off",
                                        "camera.shake=full"}));
    EXPECT_TRUE(changesOf(screen).empty());
    EXPECT_EQ(screen.values().renderScale, 0.25f);
    EXPECT_EQ(screen.rowText(1), "Render scale (fast)   0.25");
}

TEST(OptionsRows, AKeyRowTakesTheNextKeyOrRefusesItWithTheReason) {
    OptionsScreen screen;
    screen.open(OptionValues{});
    down(screen, 9); // jump
    ASSERT_NE(screen.rowText(9).find("jump"), std::string::npos) << screen.rowText(9);
    struct Case {
        int key;
        const char* message;
        int bound;
    };
    const Case cases[] = {
        {GLFW_KEY_ESCAPE, "", GLFW_KEY_SPACE}, // Escape keeps the key
        {GLFW_KEY_E, "E is already the key of interact; jump stays SPACE.", GLFW_KEY_SPACE},
        {GLFW_KEY_F1, "F1 is a fixed key (Escape, F1, F2, L, T and N cannot be rebound); jump stays SPACE.",
         GLFW_KEY_SPACE},
        {GLFW_KEY_J, "", GLFW_KEY_J},
    };
    for (const Case& c : cases) {
        press(screen, GLFW_KEY_ENTER);
        EXPECT_TRUE(screen.waitingForKey());
        press(screen, c.key);
        EXPECT_FALSE(screen.waitingForKey());
        EXPECT_EQ(screen.message(), c.message);
        EXPECT_EQ(screen.values().keys.jump, c.bound);
        EXPECT_TRUE(screen.isOpen()) << "a key pressed for a row never leaves the screen";
    }
    EXPECT_EQ(changesOf(screen), (std::vector<std::string>{"controls.jump=J"}));
    // Escape goes back, and its release does not reach the game (it would quit).
    EXPECT_TRUE(screen.key(GLFW_KEY_ESCAPE, GLFW_PRESS));
    EXPECT_FALSE(screen.isOpen());
    EXPECT_TRUE(screen.key(GLFW_KEY_ESCAPE, GLFW_RELEASE));
    EXPECT_FALSE(screen.key(GLFW_KEY_ESCAPE, GLFW_RELEASE)) << "only that one release";
}

TEST(OptionsRows, ThePadMovesChoosesAndGoesBack) {
    OptionsScreen screen;
    screen.open(OptionValues{});
    screen.move(MenuMove::Down);
    screen.move(MenuMove::Down);
    screen.move(MenuMove::Down); // invert Y
    screen.move(MenuMove::Accept);
    EXPECT_TRUE(screen.values().invertY);
    screen.move(MenuMove::Up);
    screen.move(MenuMove::Up);
    screen.move(MenuMove::Up);
    screen.move(MenuMove::Up); // wraps to Back
    EXPECT_EQ(screen.rowText(screen.chosen()), "Back");
    screen.click(screen.chosen());
    EXPECT_FALSE(screen.isOpen());
}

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

} // namespace
