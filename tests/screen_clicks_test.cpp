// The clicks the end-to-end scripts aim at the buttons hit them, for every window size the tests and
// the benchmarks use.

#include "app/input.h"
#include "app/menus.h"
#include "render/menu_screens.h"
#include "support/route_script.h"
#include "support/screen_fonts.h"

#include <gtest/gtest.h>

namespace {

class ScreenClicksTest : public ::testing::TestWithParam<std::pair<int, int>> {};

// Each pair becomes one test at that window size. The click points and the screens are worked out
// separately, and applyScreenClick brings them together as the game's own hit test.
TEST_P(ScreenClicksTest, EachClickPressesItsButton) {
    const auto [width, height] = GetParam();
    const ScreenClicks clicks = screenClicks(width, height);
    const MenuScreens screens = measuredScreens();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The game's hit tests count y from the bottom edge.
    auto press = [&](GameState state, const WindowPoint& point) {
        // A fresh InputState for each press keeps a flag set by one click out of the next check.
        InputState input;
        // The script's points count y from the top edge, so at height 720 a point at y 700 is
        // tested 20 above the bottom.
        applyScreenClick(screens, state, point.x, h - point.y, w, h, input);
        return input;
    };
    const InputState start = press(GameState::Title, clicks.start);
    EXPECT_TRUE(start.startClicked);
    const InputState quit = press(GameState::Title, clicks.quit);
    EXPECT_TRUE(quit.quitClicked);
    EXPECT_FALSE(quit.startClicked);
    EXPECT_TRUE(press(GameState::Won, clicks.menu).backClicked);
    EXPECT_TRUE(press(GameState::Lost, clicks.menu).backClicked);
    // Resume reports through startClicked, the same flag as Start Game; the state passed in picks
    // the screen that is tested.
    EXPECT_TRUE(press(GameState::Paused, clicks.resume).startClicked);
    EXPECT_TRUE(press(GameState::Paused, clicks.pausedMenu).backClicked);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreenClicksTest,
                         ::testing::Values(std::make_pair(128, 80), std::make_pair(240, 150),
                                           std::make_pair(320, 200), std::make_pair(1280, 720),
                                           std::make_pair(800, 800), std::make_pair(2600, 1600)));

} // namespace
