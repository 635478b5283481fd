// When a click on a screen's button counts: press and release on the same button of the same screen,
// and never the second click of a double click on Menu landing on the title's Quit.
#include "app/button_clicks.h"

#include <gtest/gtest.h>

namespace {

// Plays presses and releases into ButtonClicks and checks which button each release acts on, or
// noButton for none. The first test replays tables of steps through one helper that sets up the
// Quit hold; the second calls the class directly, with clicks not made by a hand and with no hold
// set. Times are passed in as plain numbers, so nothing here waits on a real clock.
constexpr int pause = 5, title = 0, won = 2;
constexpr int start = 1, quit = 2, menu = 3;
constexpr int none = ButtonClicks::noButton;

// All three arguments are plain ints, so swapping them would still compile: the button that starts
// the hold, the button held back, then the screen it is held on.
ButtonClicks withQuitHold() {
    ButtonClicks clicks;
    clicks.holdQuitAfterMenu(menu, quit, title);
    return clicks;
}

// A press returns nothing to compare, so its `acts` is never read and the tables put `none` there.
struct Step {
    bool press;
    int screen;
    int button;
    double at;
    int acts; // what a release acts on
};

struct ClickCase {
    const char* what;
    std::vector<Step> steps;
};

TEST(ButtonClicks, ActOnlyWhenPressAndReleaseMeetOnOneButtonOfOneScreen) {
    // The won-screen cases bracket the hold's length: Quit pressed 0.85 after Menu's release (0.95
    // - 0.1) does nothing, while 1.1 after it (1.2 - 0.1) acts.
    const ClickCase cases[] = {
        {"a plain click", {{true, title, start, 0.0, none}, {false, title, start, 0.1, start}}},
        {"released beside the button", {{true, title, start, 0.0, none}, {false, title, none, 0.1, none}}},
        {"slid from Start onto Quit", {{true, title, start, 0.0, none}, {false, title, quit, 0.1, none}}},
        {"pressed beside, released on", {{true, title, none, 0.0, none}, {false, title, start, 0.1, none}}},
        {"released after the screen changed",
         {{true, pause, start, 0.0, none}, {false, title, start, 0.1, none}}},
        {"a release without a press", {{false, title, start, 0.1, none}}},
        {"one press, two releases",
         {{true, title, start, 0.0, none},
          {false, title, start, 0.1, start},
          {false, title, start, 0.2, none}}},
        {"double click on Menu never quits",
         {{true, pause, menu, 0.0, none},
          {false, pause, menu, 0.08, menu},
          {true, title, quit, 0.2, none},
          {false, title, quit, 0.28, none}}},
        {"the same from the won screen, slower",
         {{true, won, menu, 0.0, none},
          {false, won, menu, 0.1, menu},
          {true, title, quit, 0.95, none},
          {false, title, quit, 1.05, none}}},
        {"Quit a while after Menu quits",
         {{true, won, menu, 0.0, none},
          {false, won, menu, 0.1, menu},
          {true, title, quit, 1.2, none},
          {false, title, quit, 1.3, quit}}},
        {"Start right after Menu starts",
         {{true, won, menu, 0.0, none},
          {false, won, menu, 0.1, menu},
          {true, title, start, 0.2, none},
          {false, title, start, 0.3, start}}},
        {"Quit right after a Start elsewhere quits",
         {{true, won, start, 0.0, none},
          {false, won, start, 0.1, start},
          {true, title, quit, 0.2, none},
          {false, title, quit, 0.3, quit}}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so neither a pending press nor a running hold carries over into
        // the next.
        ButtonClicks clicks = withQuitHold();
        for (const Step& step : c.steps) {
            if (step.press) {
                clicks.press(step.screen, step.button, step.at);
            } else {
                EXPECT_EQ(clicks.release(step.screen, step.button, step.at), step.acts) << "at " << step.at;
            }
        }
    }
}

// A script's clicks are no double click: its Menu then Quit two frames later quit, as written.
TEST(ButtonClicks, OnlyAHandsQuitIsHeldBackAndOnlyWithTheHold) {
    ButtonClicks scripted = withQuitHold();
    // The false marks a click as not a hand's; the table's presses leave it out and are held.
    scripted.press(won, menu, 0.0, false);
    EXPECT_EQ(scripted.release(won, menu, 0.0), menu);
    scripted.press(title, quit, 0.05, false);
    EXPECT_EQ(scripted.release(title, quit, 0.05), quit);

    // Quit comes just 0.05 after Menu's release, yet acts because holdQuitAfterMenu was never
    // called.
    ButtonClicks unheld;
    unheld.press(pause, menu, 0.0);
    EXPECT_EQ(unheld.release(pause, menu, 0.05), menu);
    unheld.press(title, quit, 0.1);
    EXPECT_EQ(unheld.release(title, quit, 0.15), quit);
}

} // namespace
