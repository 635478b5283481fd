// The texts that name keys follow the bindings, and the pad's buttons once the pad was used last.
#include "app/control_hints_text.h"
#include "render/hud.h"
#include "render/menu_screens.h"
#include "render/run_messages.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

TEST(ControlHints, TheDefaultKeysKeepTheirTextsAndTheTitleSaysWhenEscapePauses) {
    // The third argument says whether the pad was used last, the fourth whether Escape pauses:
    // false ends the line with "Escape quits", true joins it to the pause key as "P/Escape pause".
    const ControlHints quits = controlHints(ActionMap(), GamepadSettings{}, false, false);
    // Checked against the shared constants here and against the literal texts below, so neither
    // the constants nor the composed lines can change alone.
    EXPECT_EQ(quits.titleKeys, titleKeysLine);
    EXPECT_EQ(quits.runKeys, runHintKeys);
    EXPECT_EQ(quits.keyPrompt, keyPrompt);
    EXPECT_EQ(quits.escapePrompt, escapePrompt);
    EXPECT_EQ(ControlHints().titleKeys, quits.titleKeys) << "what the screens show before the app says more";
    EXPECT_EQ(quits.titleKeys,
              "WASD walk - mouse look - E pick up - M map - Tab full map - P pause - Escape quits");
    EXPECT_EQ(quits.runKeys, "E picks up - M map - Tab full map - P pause") << "the first hint names Tab";
    EXPECT_EQ(controlHints(ActionMap(), GamepadSettings{}, false, true).titleKeys,
              "WASD walk - mouse look - E pick up - M map - Tab full map - P/Escape pause");
}

TEST(ControlHints, AfterBindingForwardToUpTheTitleAndTheFirstHintSayUp) {
    KeyBindings keys = defaultKeyBindings();
    keys.forward = GLFW_KEY_UP;
    keys.interact = GLFW_KEY_F;
    keys.pause = GLFW_KEY_SPACE;
    // Jump gets a key of its own, but neither line names it.
    keys.jump = GLFW_KEY_J;
    keys.showFullMap = GLFW_KEY_LEFT_CONTROL;
    const ControlHints hints = controlHints(ActionMap(keys), GamepadSettings{}, false, false);
    EXPECT_EQ(hints.titleKeys,
              "Up/A/S/D walk - mouse look - F pick up - M map - Left Control full map - Space pause - "
              "Escape quits");
    // The run's hint leaves out walking while the keys are WASD and puts it first once one of them
    // has moved.
    EXPECT_EQ(hints.runKeys, "Up/A/S/D walk - F picks up - M map - Left Control full map - Space pause");
    EXPECT_EQ(hints.keyPrompt, "PRESS F TO COLLECT KEY");
    EXPECT_EQ(hints.escapePrompt, "PRESS F TO ESCAPE THE CAVE");

    keys = defaultKeyBindings();
    keys.forward = GLFW_KEY_Z;
    keys.left = GLFW_KEY_Q;
    // Four one-letter keys are run together as "ZQSD"; a longer label such as "Up" needs the
    // slashes of "Up/A/S/D" to stay readable.
    EXPECT_EQ(controlHints(ActionMap(keys), GamepadSettings{}, false, false).runKeys,
              "ZQSD walk - E picks up - M map - Tab full map - P pause");
}

TEST(ControlHints, ThePadsButtonsOnceThePadWasUsedLast) {
    GamepadSettings pad;
    pad.interact = gamepadButtonFromName("Y");
    pad.fullMap = gamepadButtonFromName("RIGHT_BUMPER");
    // The key bindings are passed as well, but with the pad in use no key appears in the texts,
    // not even Escape.
    const ControlHints hints = controlHints(ActionMap(), pad, true, false);
    EXPECT_EQ(
        hints.titleKeys,
        "left stick walk - right stick look - Y pick up - BACK map - RIGHT_BUMPER full map - START pause");
    EXPECT_EQ(hints.runKeys,
              "left stick walks - Y picks up - BACK map - RIGHT_BUMPER full map - START pause");
    EXPECT_EQ(hints.keyPrompt, "PRESS Y TO COLLECT KEY");
}

TEST(ControlHints, KeyLabelsReadAsWords) {
    EXPECT_EQ(keyLabel(GLFW_KEY_W), "W");
    EXPECT_EQ(keyLabel(GLFW_KEY_UP), "Up");
    EXPECT_EQ(keyLabel(GLFW_KEY_SPACE), "Space");
    EXPECT_EQ(keyLabel(GLFW_KEY_F12), "F12");
    EXPECT_EQ(keyLabel(GLFW_KEY_LEFT_SHIFT), "Left Shift");
    // -1 is GLFW's unknown key, which must still give a label that can be drawn.
    EXPECT_EQ(keyLabel(-1), "?");
}

// The title's layout and the run's hint draw the texts they are given.
TEST(ControlHints, TheTitleAndTheHintShowTheGivenTexts) {
    KeyBindings keys = defaultKeyBindings();
    keys.forward = GLFW_KEY_UP;
    const ControlHints hints = controlHints(ActionMap(keys), GamepadSettings{}, false, false);
    // Null pointers and empty font metrics are enough, because the test only asks for the layout
    // and draws nothing.
    MenuScreens screens(nullptr, nullptr, nullptr, nullptr, FaceMetrics{}, FaceMetrics{});
    screens.setKeysLine(hints.titleKeys);
    const ScreenLayout title = screens.titleScreenLayout(1280, 720);
    bool shown = false;
    // Looks through all the lines in use instead of a fixed one, so the title may gain or move
    // lines without breaking the test.
    for (std::size_t i = 0; i < title.count; ++i) {
        shown = shown || title.lines[i].text == hints.titleKeys;
    }
    EXPECT_TRUE(shown);
    SessionState session;
    // The hint belongs to the start of a run, so the session is set to playing, one second in.
    session.gameState = GameState::Playing;
    session.elapsedTime = 1.0f;
    const TextLines hint =
        hintLines(session, readableUiSize(1280, 720, defaultTextScale), FaceMetrics{}, &hints);
    // Stops the test here if the count is wrong, since the next check reads the second line.
    ASSERT_EQ(hint.count, 2u);
    EXPECT_STREQ(hint.texts[1], "Up/A/S/D walk - E picks up - M map - Tab full map - P pause");
}

} // namespace
