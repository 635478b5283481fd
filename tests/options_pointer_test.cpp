// The Options screen under the pointer: a left click raises a row's value, a right click (or its <
// arrow) lowers it, the row or answer under the pointer is the one Enter presses.
#include "app/options_screen.h"
#include "support/options_changes.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OptionsPointer, LeftClickRaisesRightClickLowersAndKeyRowsWaitOnlyForALeftClick) {
    OptionsScreen screen;
    screen.open(GameSettings{});
    screen.click(BrightnessRow, -1);
    EXPECT_EQ(changesOf(screen), (std::vector<std::string>{"renderer.brightness=0.9"}));
    EXPECT_EQ(screen.chosen(), static_cast<std::size_t>(BrightnessRow));
    screen.click(BrightnessRow, 1);
    screen.click(BrightnessRow, 1);
    EXPECT_EQ(changesOf(screen),
              (std::vector<std::string>{"renderer.brightness=1.0", "renderer.brightness=1.1"}));

    screen.click(FirstKeyRow, -1);
    EXPECT_FALSE(screen.waitingForKey()) << "a right click on a key row changes nothing";
    screen.click(BackRow, -1);
    EXPECT_TRUE(screen.isOpen()) << "nor on Back";
    screen.click(FirstKeyRow, 1);
    EXPECT_TRUE(screen.waitingForKey());
    screen.key(GLFW_KEY_ESCAPE, GLFW_PRESS);
    EXPECT_EQ(screen.message(), "forward stays W.");
    EXPECT_TRUE(changesOf(screen).empty());

    // A waiting key row takes a mouse button as it takes a key, and the row says so.
    screen.click(FirstKeyRow, 1);
    screen.key(mouseButtonCode(GLFW_MOUSE_BUTTON_RIGHT), GLFW_PRESS);
    EXPECT_FALSE(screen.waitingForKey());
    EXPECT_EQ(changesOf(screen), (std::vector<std::string>{"controls.forward=MOUSE_RIGHT"}));
    EXPECT_NE(screen.rowText(FirstKeyRow).find("MOUSE_RIGHT"), std::string::npos)
        << screen.rowText(FirstKeyRow);
    // One button does one action: the same button for jump is refused with its reason.
    screen.click(FirstKeyRow + 4, 1);
    screen.key(mouseButtonCode(GLFW_MOUSE_BUTTON_RIGHT), GLFW_PRESS);
    EXPECT_EQ(screen.message(), "MOUSE_RIGHT is already the key of forward; jump stays SPACE.");
}

TEST(OptionsPointer, RowsWithValuesAreTheOnesWithArrows) {
    EXPECT_TRUE(OptionsScreen::hasValue(BrightnessRow));
    EXPECT_TRUE(OptionsScreen::hasValue(WindowSizeRow));
    EXPECT_FALSE(OptionsScreen::hasValue(FirstKeyRow));
    EXPECT_FALSE(OptionsScreen::hasValue(BackRow));
    EXPECT_FALSE(OptionsScreen::hasValue(OptionsScreen::rowCount));
}

TEST(OptionsPointer, ThePointedRowAndAnswerAreTheOnesEnterPresses) {
    OptionsScreen screen;
    GameSettings values;
    values.window.fullscreen = false;
    values.window.width = 640;
    values.window.height = 400;
    OptionsContext screenArea;
    screenArea.screenWidth = 1920;
    screenArea.screenHeight = 1080;
    screen.open(values, screenArea);
    screen.point(BrightnessRow);
    EXPECT_EQ(screen.chosen(), static_cast<std::size_t>(BrightnessRow));
    screen.key(GLFW_KEY_ENTER, GLFW_PRESS);
    EXPECT_EQ(changesOf(screen), (std::vector<std::string>{"renderer.brightness=1.1"}));

    // A window change waits for its answer: Revert has the focus until the pointer comes onto Keep.
    screen.point(WindowSizeRow);
    screen.key(GLFW_KEY_RIGHT, GLFW_PRESS);
    ASSERT_TRUE(screen.confirming());
    EXPECT_FALSE(screen.keepFocused());
    screen.point(BrightnessRow);
    EXPECT_EQ(screen.chosen(), static_cast<std::size_t>(WindowSizeRow)) << "rows wait while a change asks";
    screen.pointAnswer(true);
    EXPECT_TRUE(screen.keepFocused());
    screen.key(GLFW_KEY_ENTER, GLFW_PRESS);
    EXPECT_FALSE(screen.confirming());
    EXPECT_FALSE(changesOf(screen).empty()) << "kept";
}

} // namespace
