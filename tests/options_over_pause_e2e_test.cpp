// The Options screen opened from the pause screen is a screen of its own, by real X input on a live
// window: none of the pause screen shows through its panel (the panel holds the same picture as over
// the title), and clicks outside the rows' text, where Resume and Menu were, change nothing.
#include "render/options_view.h"
#include "support/game_sandbox.h"
#include "support/live_input.h"
#include "support/picture_readers.h"
#include "support/ppm_image.h"
#include "support/process.h"
#include "support/route_script.h"
#include "support/screen_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int windowWide = 640;
constexpr int windowHigh = 400;

class OptionsOverPause : public LiveInputTest {
protected:
    void SetUp() override {
        LiveInputTest::SetUp();
        game.linkAllAssets();
    }

    // Each given a moment to land.
    void send(const std::vector<std::string>& arguments) {
        xdotool(arguments);
        std::this_thread::sleep_for(400ms);
    }

    void clickAt(const WindowPoint& point) {
        send({"mousemove", "--window", window, std::to_string(static_cast<int>(point.x)),
              std::to_string(static_cast<int>(point.y)), "click", "1"});
    }

    // The window's picture as the X server shows it (the Options screen takes every key, F12 too).
    RgbImage grab() {
        std::this_thread::sleep_for(500ms);
        const std::string path = game.tree.path("window.xwd");
        const ProcessResult grabbed =
            runProcess({"/usr/bin/xwd", "-silent", "-id", window, "-out", path}, "", 30s);
        EXPECT_EQ(grabbed.exitStatus, 0) << grabbed.errors;
        RgbImage image;
        std::string error;
        EXPECT_TRUE(readXwd(path, image, error)) << error;
        return image;
    }

    GameSandbox game{windowWide, windowHigh, "attract_idle_seconds = 0\n"};
    std::string window;
};

// Pixels that differ inside the panel (a margin of 1/25 of the window on each side, and a pixel more).
int differingInPanel(const RgbImage& a, const RgbImage& b) {
    int differing = 0;
    const int marginX = a.width / 25 + 1;
    const int marginY = a.height / 25 + 1;
    for (int y = marginY; y < a.height - marginY; ++y) {
        for (int x = marginX; x < a.width - marginX; ++x) {
            differing += std::equal(a.pixel(x, y), a.pixel(x, y) + 3, b.pixel(x, y)) ? 0 : 1;
        }
    }
    return differing;
}

TEST_F(OptionsOverPause, ShowsNothingOfThePauseScreenAndClicksOutsideTheRowsDoNothing) {
    auto process = game.start({"--mute"});
    window = visibleWindowOf(*process);
    ASSERT_FALSE(window.empty()) << process->outputSoFar();
    ASSERT_TRUE(process->waitForOutput("Picture:", 120s)) << process->outputSoFar();
    std::this_thread::sleep_for(1s);

    const TextBox optionsBox =
        optionsButton(screenFonts().standard, windowWide, windowHigh, defaultTextScale, "Options").box;
    const WindowPoint options{optionsBox.x + optionsBox.width * 0.5,
                              windowHigh - (optionsBox.y + optionsBox.height * 0.5)};
    const ScreenClicks clicks = screenClicks(windowWide, windowHigh);

    clickAt(options);
    const RgbImage overTitle = grab();
    send({"key", "--window", window, "Escape"});
    clickAt(clicks.start);
    send({"key", "--window", window, "p"});
    clickAt(options);
    const RgbImage overPause = grab();
    ASSERT_EQ(overTitle.width, overPause.width);
    ASSERT_EQ(overTitle.height, overPause.height);
    EXPECT_EQ(differingInPanel(overTitle, overPause), 0) << "the pause screen shows through the panel";

    // Where Resume and Menu were, and the panel's empty corner: outside every row's text.
    for (const WindowPoint& point :
         {clicks.resume, clicks.pausedMenu, WindowPoint{windowWide * 0.95, windowHigh * 0.9}}) {
        clickAt(point);
    }
    const RgbImage afterClicks = grab();
    EXPECT_EQ(differingInPanel(overPause, afterClicks), 0) << "a click outside the rows changed the screen";
    send({"key", "--window", window, "Escape"});
    send({"key", "--window", window, "Escape"});
    const ProcessResult result = process->finish(20s);
    ASSERT_TRUE(result.exited) << result.output;
    EXPECT_EQ(result.output.find("Kept "), std::string::npos)
        << "a click outside the rows changed a setting\n"
        << result.output;
    EXPECT_EQ(result.exitStatus, 0) << result.output << result.errors;
}

} // namespace
