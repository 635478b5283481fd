// The Options screen without a window: rows change in steps, a key row takes the next key or refuses
// it with the reason the controls file gives, and every change is handed out once with the file and
// key it is kept under.
#include "app/options_screen.h"
#include "support/options_changes.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Steers the screen by key presses, pad moves, clicks and ticked time, then compares the row text,
// the stored values and the lists that changesOf returns. Those lists are drained when read: a
// second call gives nothing, so each test reads them once per stage. New window shapes come out
// separately through takeWindowChange and are listed as changes only after the player keeps them.
// Time enters through tick alone, so a test sets the clock before it starts a countdown. Each
// press sends a release too, because the screen also answers the release of the Escape that closed
// it or answered a question.
void press(OptionsScreen& screen, int key) {
    screen.key(key, GLFW_PRESS);
    screen.key(key, GLFW_RELEASE);
}

// Moves relative to the row now chosen, so callers pass a difference once they have left the top,
// as in SensitivityRow - RenderScaleRow. After open the choice is row 0, which is why a bare row
// constant also works there. Zero rows sends nothing.
void down(OptionsScreen& screen, int rows) {
    for (int i = 0; i < rows; ++i) {
        press(screen, GLFW_KEY_DOWN);
    }
}

// A press at the limit still counts as a change: 0.3 steps to 0.25, and the second press hands out
// 0.25 again instead of staying silent. Shake goes round its three choices, full to half to off to
// full, where the scale stops at its end.
TEST(OptionsRows, StepsChangeValuesWithinTheirRangeAndHandOutEachChangeOnce) {
    OptionsScreen screen;
    GameSettings values;
    values.renderer.renderScale = 0.3f;
    screen.open(values);
    down(screen, RenderScaleRow);
    press(screen, GLFW_KEY_LEFT);
    press(screen, GLFW_KEY_LEFT);                  // not below 0.25
    down(screen, SensitivityRow - RenderScaleRow); // 0.1
    press(screen, GLFW_KEY_LEFT);
    down(screen, ShakeRow - SensitivityRow);
    press(screen, GLFW_KEY_RIGHT);
    press(screen, GLFW_KEY_RIGHT);
    press(screen, GLFW_KEY_RIGHT); // off, then full again
    EXPECT_EQ(changesOf(screen),
              (std::vector<std::string>{"renderer.render_scale=0.25", "renderer.render_scale=0.25",
                                        "camera.sensitivity=0.080", "camera.shake=half", "camera.shake=off",
                                        "camera.shake=full"}));
    // The call above took the whole list, so nothing may be left over to be written twice.
    EXPECT_TRUE(changesOf(screen).empty());
    // An exact float comparison works here because 0.25 has an exact binary form; a value like 0.3
    // would need a tolerance.
    EXPECT_EQ(screen.values().renderer.renderScale, 0.25f);
    EXPECT_EQ(screen.rowText(RenderScaleRow), "Render scale (fast)   0.25");
}

TEST(OptionsRows, AKeyRowTakesTheNextKeyOrRefusesItWithTheReason) {
    OptionsScreen screen;
    screen.open(GameSettings{});
    // The offset rests on the order of the key rows, with jump fifth. The assertion on the row
    // text stops the test if that order changes, before the cases blame the wrong row.
    const int jumpRow = FirstKeyRow + 4;
    down(screen, jumpRow);
    ASSERT_NE(screen.rowText(jumpRow).find("jump"), std::string::npos) << screen.rowText(jumpRow);
    // The key sent while the row waits, the message it must leave, and the code jump must hold
    // afterwards.
    struct Case {
        int key;
        const char* message;
        int bound;
    };
    // The refused keys stand first because their messages name SPACE, the binding they leave in
    // place. J is accepted and replaces it, so a refused case added after J would have to expect
    // J. An accepted key leaves an empty message, which also shows that the refusal before it was
    // cleared.
    const Case cases[] = {
        {GLFW_KEY_ESCAPE, "jump stays SPACE.", GLFW_KEY_SPACE}, // Escape keeps the key, and says so
        {GLFW_KEY_E, "E is already the key of interact; jump stays SPACE.", GLFW_KEY_SPACE},
        {GLFW_KEY_F1, "F1 is a fixed key (Escape, F1, F2, L, T and N cannot be rebound); jump stays SPACE.",
         GLFW_KEY_SPACE},
        {GLFW_KEY_J, "", GLFW_KEY_J},
    };
    // All cases share one screen and one chosen row, so each starts with the binding and message
    // the case before it left.
    for (const Case& c : cases) {
        press(screen, GLFW_KEY_ENTER);
        EXPECT_TRUE(screen.waitingForKey());
        press(screen, c.key);
        EXPECT_FALSE(screen.waitingForKey());
        EXPECT_EQ(screen.message(), c.message);
        EXPECT_EQ(screen.values().keys.jump, c.bound);
        EXPECT_TRUE(screen.isOpen()) << "a key pressed for a row never leaves the screen";
    }
    // Four keys were tried and one change comes out: refusals are not handed out.
    EXPECT_EQ(changesOf(screen), (std::vector<std::string>{"controls.jump=J"}));
    // Escape goes back, and its release does not reach the game (it would quit).
    EXPECT_TRUE(screen.key(GLFW_KEY_ESCAPE, GLFW_PRESS));
    EXPECT_FALSE(screen.isOpen());
    EXPECT_TRUE(screen.key(GLFW_KEY_ESCAPE, GLFW_RELEASE));
    EXPECT_FALSE(screen.key(GLFW_KEY_ESCAPE, GLFW_RELEASE)) << "only that one release";
}

TEST(OptionsRows, ThePadMovesChoosesAndGoesBack) {
    OptionsScreen screen;
    screen.open(GameSettings{});
    for (std::size_t i = 0; i < InvertYRow; ++i) {
        screen.move(MenuMove::Down);
    }
    screen.move(MenuMove::Accept);
    EXPECT_TRUE(screen.values().camera.invertY);
    // One step more than the way down: InvertYRow moves reach row 0, and the extra one, from the
    // <=, wraps to the last row.
    for (std::size_t i = 0; i <= InvertYRow; ++i) {
        screen.move(MenuMove::Up); // the last wraps to Back
    }
    EXPECT_EQ(screen.rowText(screen.chosen()), "Back");
    screen.click(screen.chosen());
    EXPECT_FALSE(screen.isOpen());
}

// The rows added for the picture and comfort: each steps within its bounds and is kept under its key.
TEST(OptionsRows, PictureAndComfortRowsStepWithinTheirBounds) {
    // The setup gives the starting value, then the key is pressed the given number of times. The
    // changes list needs one entry for each press, including presses that stay at a limit, and the
    // text is what the row reads at the end. Setup is a plain function pointer, so its lambdas
    // cannot capture anything.
    struct Case {
        const char* what;
        std::size_t row;
        void (*setup)(GameSettings&);
        int key;
        int presses;
        std::vector<std::string> changes;
        const char* text;
    };
    // Choice rows move to the next listed choice and not by a fixed amount: a cap of 75 goes down
    // to 60, and a target of 20 goes down to 0, which the row shows as off. Stepped rows are
    // clamped: brightness 1.95 plus 0.1 would be 2.05 and becomes 2.0.
    const Case cases[] = {
        {"target up to its last choice",
         TargetFpsRow,
         [](GameSettings& v) { v.renderer.targetFps = 30; },
         GLFW_KEY_RIGHT,
         3,
         {"renderer.target_fps=45", "renderer.target_fps=60", "renderer.target_fps=60"},
         "Target frame rate (fast)   60"},
        {"target down to off",
         TargetFpsRow,
         [](GameSettings& v) { v.renderer.targetFps = 20; },
         GLFW_KEY_LEFT,
         2,
         {"renderer.target_fps=0", "renderer.target_fps=0"},
         "Target frame rate (fast)   off"},
        {"brightness a step up",
         BrightnessRow,
         [](GameSettings&) {},
         GLFW_KEY_RIGHT,
         1,
         {"renderer.brightness=1.1"},
         "Brightness   1.1"},
        {"brightness not past 2",
         BrightnessRow,
         [](GameSettings& v) { v.renderer.brightness = 1.95f; },
         GLFW_KEY_RIGHT,
         2,
         {"renderer.brightness=2.0", "renderer.brightness=2.0"},
         "Brightness   2.0"},
        {"brightness not below 0.5",
         BrightnessRow,
         [](GameSettings& v) { v.renderer.brightness = 0.5f; },
         GLFW_KEY_LEFT,
         1,
         {"renderer.brightness=0.5"},
         "Brightness   0.5"},
        {"vsync off and on",
         VsyncRow,
         [](GameSettings&) {},
         GLFW_KEY_RIGHT,
         2,
         {"window.vsync=false", "window.vsync=true"},
         "Vsync   on"},
        {"frame cap from off",
         FrameCapRow,
         [](GameSettings&) {},
         GLFW_KEY_RIGHT,
         2,
         {"window.max_fps=30", "window.max_fps=60"},
         "Frame cap   60 fps"},
        {"frame cap from a value of the file's own",
         FrameCapRow,
         [](GameSettings& v) { v.window.maxFps = 75; },
         GLFW_KEY_LEFT,
         1,
         {"window.max_fps=60"},
         "Frame cap   60 fps"},
        {"frame cap not past 240",
         FrameCapRow,
         [](GameSettings& v) { v.window.maxFps = 240; },
         GLFW_KEY_RIGHT,
         1,
         {"window.max_fps=240"},
         "Frame cap   240 fps"},
        {"text size up",
         TextSizeRow,
         [](GameSettings&) {},
         GLFW_KEY_RIGHT,
         1,
         {"ui.text_scale=1.25"},
         "Text size   1.25"},
        {"text size not below 0.75",
         TextSizeRow,
         [](GameSettings&) {},
         GLFW_KEY_LEFT,
         2,
         {"ui.text_scale=0.75", "ui.text_scale=0.75"},
         "Text size   0.75"},
        {"text size not past 2",
         TextSizeRow,
         [](GameSettings& v) { v.window.textScale = 2.0f; },
         GLFW_KEY_RIGHT,
         1,
         {"ui.text_scale=2.00"},
         "Text size   2.00"},
        {"captions off",
         CaptionsRow,
         [](GameSettings&) {},
         GLFW_KEY_ENTER,
         1,
         {"ui.captions=false"},
         "Captions   off"},
    };
    // A new screen and new settings for each case, so no value or untaken change passes from one
    // to the next.
    for (const Case& c : cases) {
        OptionsScreen screen;
        GameSettings values;
        c.setup(values);
        screen.open(values);
        down(screen, static_cast<int>(c.row));
        for (int i = 0; i < c.presses; ++i) {
            press(screen, c.key);
        }
        EXPECT_EQ(changesOf(screen), c.changes) << c.what;
        EXPECT_EQ(screen.rowText(c.row), c.text) << c.what;
        // Vsync and the frame cap are kept under window keys too, yet they must not ask for a new
        // window shape, which would bring up the question to keep it.
        WindowShape shape;
        EXPECT_FALSE(screen.takeWindowChange(shape)) << c.what << ": the window is left alone";
    }
}

TEST(WindowPresets, StepToTheNextSizeThatFitsTheScreen) {
    struct Case {
        // A screen of 0 x 0 does not rule presets out: from 1000 x 700 the step down still finds
        // 960 x 540. With a real screen both sides must fit, so 1600 x 900 is refused on 1600 x
        // 850 by its height alone.
        int width, height, direction, screenWidth, screenHeight;
        int expectWidth, expectHeight;
    };
    const Case cases[] = {
        {640, 400, 1, 1920, 1200, 800, 450},     // from a size of the file's own
        {640, 400, -1, 1920, 1200, 640, 360},    //
        {1000, 700, -1, 0, 0, 960, 540},         //
        {1920, 1080, 1, 1920, 1200, 1920, 1080}, // 2560 x 1440 does not fit: stays
        {1280, 720, 1, 1600, 850, 1280, 720},    // 1600 x 900 is too tall
        {2600, 1600, 1, 0, 0, 2600, 1600},       // the largest
        {640, 360, -1, 0, 0, 640, 360},          // the smallest
    };
    // When no preset lies in the asked direction or fits, the size passed in comes back unchanged,
    // even one that is no preset, such as 2600 x 1600.
    for (const Case& c : cases) {
        const WindowPreset next =
            nextWindowPreset(c.width, c.height, c.direction, c.screenWidth, c.screenHeight);
        EXPECT_EQ(next.width, c.expectWidth) << c.width << "x" << c.height << " " << c.direction;
        EXPECT_EQ(next.height, c.expectHeight) << c.width << "x" << c.height << " " << c.direction;
    }
}

// The seconds shown are rounded up: at 100.01 there are 9.99 left and the player reads 10, at
// 109.99 there is 0.01 left and reads 1. Zero therefore appears only when the time is over, at
// exactly 110.0, and it does not go negative at 500.0.
TEST(WindowConfirmTimer, CountsTenRealSecondsThenExpires) {
    WindowConfirm confirm;
    EXPECT_FALSE(confirm.expired(1e9)) << "not running";
    confirm.start(100.0, WindowShape{});
    const struct {
        double now;
        int left;
        bool expired;
    } cases[] = {{100.0, 10, false}, {100.01, 10, false}, {101.0, 9, false}, {101.5, 9, false},
                 {109.99, 1, false}, {110.0, 0, true},    {500.0, 0, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(confirm.secondsLeft(c.now), c.left) << c.now;
        EXPECT_EQ(confirm.expired(c.now), c.expired) << c.now;
    }
    // The same moment, 500.0, counted as expired just above, so this shows that stop ends the
    // countdown itself.
    confirm.stop();
    EXPECT_FALSE(confirm.expired(500.0));
}

// Full screen is turned off explicitly because a new size asks for an answer only when the game is
// windowed.
GameSettings windowed(int width, int height) {
    GameSettings values;
    values.window.fullscreen = false;
    values.window.width = width;
    values.window.height = height;
    return values;
}

// A screen large enough for the steps these tests take, so a preset is not refused for its size.
OptionsContext screen1920x1200() {
    OptionsContext context;
    context.screenWidth = 1920;
    context.screenHeight = 1200;
    return context;
}

TEST(WindowConfirmRows, AWindowChangeIsKeptOnlyWhenConfirmed) {
    OptionsScreen screen;
    screen.open(windowed(640, 400), screen1920x1200());
    // Key presses carry no time, so the countdown starts from the last tick. Ticking 50.0 first
    // puts its end at 60.0.
    screen.tick(50.0);
    down(screen, WindowSizeRow);
    press(screen, GLFW_KEY_RIGHT);
    WindowShape shape;
    ASSERT_TRUE(screen.takeWindowChange(shape));
    EXPECT_EQ(shape, (WindowShape{false, 800, 450}));
    EXPECT_TRUE(screen.confirming());
    EXPECT_EQ(screen.confirmText(), "Keep this window size? Reverting in 10 s");
    EXPECT_FALSE(screen.keepFocused()) << "a stray Enter reverts";
    EXPECT_TRUE(changesOf(screen).empty()) << "nothing kept before the answer";
    // The result tells whether there is something new to show. At 50.5 the 9.5 seconds left still
    // read as 10, so it is false; at 55.0 the text changes to 5.
    EXPECT_FALSE(screen.tick(50.5));
    EXPECT_TRUE(screen.tick(55.0));
    EXPECT_EQ(screen.confirmText(), "Keep this window size? Reverting in 5 s");
    // No answer: the old size comes back at 10 s, and nothing is kept.
    EXPECT_TRUE(screen.tick(60.0));
    EXPECT_FALSE(screen.confirming());
    // The revert arrives the same way as the change did, as a shape to take, so whoever applies
    // window shapes needs no separate path for going back.
    ASSERT_TRUE(screen.takeWindowChange(shape));
    EXPECT_EQ(shape, (WindowShape{false, 640, 400}));
    EXPECT_TRUE(changesOf(screen).empty());
    EXPECT_EQ(screen.rowText(WindowSizeRow), "Window size   640 x 400");

    // Again, and Keep.
    press(screen, GLFW_KEY_RIGHT);
    // The second change was made after the tick at 60.0, so its time ends at 70.0 and 5 seconds
    // are left here.
    screen.tick(65.0);
    EXPECT_EQ(screen.confirmText(), "Keep this window size? Reverting in 5 s");
    press(screen, GLFW_KEY_LEFT); // the arrows now choose between Keep and Revert
    EXPECT_TRUE(screen.keepFocused());
    press(screen, GLFW_KEY_ENTER);
    EXPECT_FALSE(screen.confirming());
    // One kept size makes two entries, width and height, since each has its own key.
    EXPECT_EQ(changesOf(screen), (std::vector<std::string>{"window.width=800", "window.height=450"}));
    // 80.0 lies past the old end at 70.0; a countdown still running would revert the window now.
    EXPECT_FALSE(screen.tick(80.0)) << "a kept window stays";
    EXPECT_TRUE(screen.isOpen());
}

TEST(WindowConfirmRows, EscapeRevertsAndLeavesTheScreenOpen) {
    OptionsScreen screen;
    screen.open(windowed(800, 450), screen1920x1200());
    screen.tick(10.0);
    down(screen, FullscreenRow);
    press(screen, GLFW_KEY_ENTER);
    WindowShape shape;
    ASSERT_TRUE(screen.takeWindowChange(shape));
    // Full screen carries the windowed size along, so the way back to 800 x 450 is not lost.
    EXPECT_EQ(shape, (WindowShape{true, 800, 450}));
    EXPECT_EQ(screen.confirmText(), "Keep full screen? Reverting in 10 s");
    // While the question is open Escape answers it with Revert instead of closing the screen, and
    // both its press and its release are consumed.
    EXPECT_TRUE(screen.key(GLFW_KEY_ESCAPE, GLFW_PRESS));
    EXPECT_TRUE(screen.isOpen());
    EXPECT_TRUE(screen.key(GLFW_KEY_ESCAPE, GLFW_RELEASE));
    ASSERT_TRUE(screen.takeWindowChange(shape));
    EXPECT_EQ(shape, (WindowShape{false, 800, 450}));
    EXPECT_TRUE(changesOf(screen).empty());
    // Full screen kept by a click on Keep; a size chosen in full screen is kept at once, for later.
    press(screen, GLFW_KEY_ENTER);
    screen.answer(true);
    EXPECT_EQ(changesOf(screen), (std::vector<std::string>{"window.fullscreen=true"}));
    // The size row lies directly below the full screen row, where the choice still stands after
    // the answer.
    down(screen, 1);
    press(screen, GLFW_KEY_RIGHT);
    // In full screen a new size does not alter the window now, so there is nothing to confirm or
    // revert.
    EXPECT_FALSE(screen.confirming());
    EXPECT_EQ(changesOf(screen), (std::vector<std::string>{"window.width=960", "window.height=540"}));
    EXPECT_EQ(screen.rowText(WindowSizeRow), "Window size   960 x 540 (when windowed)");
    // Revert chosen with the arrows and Enter.
    screen.open(windowed(800, 450), screen1920x1200());
    // Opening again puts the choice back on row 0, so the full row number is counted once more.
    down(screen, WindowSizeRow);
    press(screen, GLFW_KEY_RIGHT);
    EXPECT_TRUE(screen.confirming());
    // Revert has the focus first. The same arrow pressed twice goes to Keep and back, so the two
    // answers form a ring.
    press(screen, GLFW_KEY_LEFT); // Keep
    press(screen, GLFW_KEY_LEFT); // Revert
    press(screen, GLFW_KEY_ENTER);
    EXPECT_FALSE(screen.confirming());
    // The new size was never taken in between, yet the shape handed out is the old one: the latest
    // request is the one that counts.
    ASSERT_TRUE(screen.takeWindowChange(shape));
    EXPECT_EQ(shape, (WindowShape{false, 800, 450}));
    press(screen, GLFW_KEY_ESCAPE);
    EXPECT_FALSE(screen.isOpen());
}

} // namespace

namespace {

// Every change is handed out, however many come before they are taken.
TEST(OptionsRows, EveryChangeOfABurstIsHandedOut) {
    // From 0.8 to 2.0 there are exactly twelve steps of 0.1, so each press makes a different value
    // and the last one just reaches the limit.
    OptionsScreen screen;
    GameSettings values;
    values.renderer.brightness = 0.8f;
    screen.open(values);
    down(screen, static_cast<int>(BrightnessRow));
    for (int i = 0; i < 12; ++i) {
        press(screen, GLFW_KEY_RIGHT);
    }
    const std::vector<std::string> changes = changesOf(screen);
    // Stops here if the count is wrong, since back() on an empty list is undefined.
    ASSERT_EQ(changes.size(), 12u);
    EXPECT_EQ(changes.back(), "renderer.brightness=2.0");
    EXPECT_EQ(screen.rowText(BrightnessRow), "Brightness   2.0");
}

// The keys past F12 and the two of non-US layouts are bound, kept by name and read back.
TEST(OptionsRows, EveryKeyTheWindowSystemNamesIsKeptByName) {
    std::vector<int> codes = {GLFW_KEY_WORLD_1, GLFW_KEY_WORLD_2};
    // GLFW numbers F13 to F25 in sequence, so counting through the codes meets each of them.
    for (int code = GLFW_KEY_F13; code <= GLFW_KEY_F25; ++code) {
        codes.push_back(code);
    }
    for (const int code : codes) {
        SCOPED_TRACE(code);
        OptionsScreen screen;
        screen.open(GameSettings{});
        down(screen, static_cast<int>(FirstKeyRow));
        press(screen, GLFW_KEY_ENTER);
        press(screen, code);
        const std::vector<std::string> changes = changesOf(screen);
        ASSERT_EQ(changes.size(), 1u);
        // A change reads like controls.forward=NAME; the part after the equals sign is the name
        // that would be written to the file. Turning it back into the same code proves that the
        // binding survives a save and a load.
        const std::string name = changes[0].substr(changes[0].find('=') + 1);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(keyCodeFromName(name), code);
        EXPECT_EQ(screen.rowText(FirstKeyRow), "Key: walk forward (held)   " + name);
    }
}

// A row that cannot apply at once says so beside its value; the Sound rows say when there is no device.
TEST(OptionsRows, RowsSayWhatOnlyTheNextStartOrNoSoundDeviceBrings) {
    // The missing device is told to the screen through the context. Opening again without one, at
    // the end, must drop the remark, so it is not carried over from the first opening.
    OptionsContext context;
    context.soundDevice = false;
    OptionsScreen screen;
    GameSettings values;
    values.renderer.renderScale = 0.5f;
    screen.open(values, context);
    EXPECT_EQ(screen.rowText(QualityRow), "Picture quality   auto (next start)");
    down(screen, static_cast<int>(RenderScaleRow));
    press(screen, GLFW_KEY_RIGHT);
    EXPECT_EQ(screen.rowText(RenderScaleRow), "Render scale (fast)   0.55") << "applies at once";
    EXPECT_EQ(screen.rowText(MasterRow), "Master volume   100% (no sound device)");
    EXPECT_EQ(screen.rowText(MuteRow), "Mute   off (no sound device)");
    screen.open(values);
    EXPECT_EQ(screen.rowText(MasterRow), "Master volume   100%");
}

// The crosshair is one row of the window file's [ui], off until the player turns it on.
TEST(OptionsRows, TheCrosshairIsARowOffByDefault) {
    OptionsScreen screen;
    screen.open(GameSettings{});
    EXPECT_EQ(screen.rowText(CrosshairRow), "Crosshair   off");
    down(screen, static_cast<int>(CrosshairRow));
    // The value lives in the window settings although its key is under ui, so both the handed-out
    // key and the stored field are checked.
    press(screen, GLFW_KEY_ENTER);
    EXPECT_EQ(changesOf(screen), (std::vector<std::string>{"ui.crosshair=true"}));
    EXPECT_TRUE(screen.values().window.crosshair);
}

} // namespace
