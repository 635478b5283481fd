// The gamepad through states handed to the reader (no pad on the test machines): walking, looking,
// jumping, the menus and a pad that goes away, then the walk of the stick through the player step.
#include "app/gamepad.h"

#include "support/process.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// A present pad with nothing touched. The present flag sets it apart from the bare GamepadState{},
// which the tests hand over as a pad that is gone.
GamepadState pad() {
    GamepadState state;
    state.present = true;
    state.name = "Test Pad";
    return state;
}

// Tilts follow GLFW's axes: negative y is up or forward, positive x is right.
GamepadState withAxes(float leftX, float leftY, float rightX = 0.0f, float rightY = 0.0f) {
    GamepadState state = pad();
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = leftX;
    state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y] = leftY;
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X] = rightX;
    state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y] = rightY;
    return state;
}

// The result is the pad's whole state for one update, not a change to it: a button that is not
// listed is up. Passing X and then START therefore also lets go of X.
GamepadState pressing(std::initializer_list<int> buttons) {
    GamepadState state = pad();
    for (int button : buttons) {
        state.buttons[static_cast<std::size_t>(button)] = 1;
    }
    return state;
}

// The frame's actions, named by their default keys.
std::vector<std::pair<int, bool>> keysOf(const GamepadFrame& frame) {
    // Only the first actionEvents entries count. Their order is kept, so comparisons with this
    // list also check that a release comes before the press that follows it.
    std::vector<std::pair<int, bool>> keys;
    for (std::size_t i = 0; i < frame.actionEvents; ++i) {
        keys.emplace_back(defaultKeyOf(frame.actions[i].action), frame.actions[i].press);
    }
    return keys;
}

TEST(GamepadSticks, TheDeadZoneHoldsStillAndFullTiltIsTheWalkingSpeed) {
    struct Case {
        float x, y;
        float walkX, walkY; // right, forward
    };
    // The tilt left after the dead zone is stretched to the full range: 0.6 gives (0.6 - 0.2) / (1
    // - 0.2) = 0.5. The drift case has a length of about 0.18, below 0.2. The corner's length of
    // 1.414 is cut to 1, which leaves 0.7071 on each axis. One NAN axis stills the whole stick,
    // though the other axis at 0.5 would walk by itself.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.15f, -0.1f, 0.0f, 0.0f},      // inside the dead zone of 0.2: drift of a worn stick
        {0.0f, -1.0f, 0.0f, 1.0f},       // full forward (the pad's y grows downward)
        {0.0f, -0.6f, 0.0f, 0.5f},       // halfway between the dead zone and the rim
        {1.0f, 0.0f, 1.0f, 0.0f},        // full right
        {1.0f, -1.0f, 0.7071f, 0.7071f}, // a square pad's corner is no faster than full forward
        {NAN, 0.5f, 0.0f, 0.0f},         // a driver's nonsense is no walk
    };
    for (const Case& c : cases) {
        // A new reader for each case keeps the held state of one tilt out of the next.
        GamepadReader reader;
        const GamepadFrame frame = reader.update(withAxes(c.x, c.y), 0.016f);
        EXPECT_NEAR(frame.walkX, c.walkX, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(frame.walkY, c.walkY, 1e-3f) << c.x << "," << c.y;
    }
}

// Unlike the walk, which is a share of full speed, the look comes out already multiplied by the
// frame time: 100 * 0.5 s = 50 at full tilt.
TEST(GamepadSticks, TheLookStickTurnsByItsSpeedAndTheFrameTime) {
    GamepadSettings settings;
    settings.lookSpeed = 100.0f;
    GamepadReader reader(settings);
    GamepadFrame frame = reader.update(withAxes(0, 0, 1.0f, 0.0f), 0.5f);
    EXPECT_NEAR(frame.lookRight, 50.0f, 1e-3f) << "full tilt for half a second";
    frame = reader.update(withAxes(0, 0, 0.0f, -1.0f), 0.1f);
    EXPECT_NEAR(frame.lookUp, 10.0f, 1e-3f) << "stick up looks up";
    // The tilt of 0.6 is 0.5 past the dead zone, and its square of 0.25 sets the speed: 0.25 * 100
    // * 1 s = 25. The walk stays linear, so the same tilt walks at half speed.
    frame = reader.update(withAxes(0, 0, 0.6f, 0.0f), 1.0f);
    EXPECT_NEAR(frame.lookRight, 25.0f, 1e-3f) << "half tilt turns a quarter as fast, for fine aim";
    // Exactly zero, not just near it: a resting stick that is slightly off centre must not creep
    // the view, even over a frame of a whole second.
    frame = reader.update(withAxes(0, 0, 0.1f, 0.1f), 1.0f);
    EXPECT_EQ(frame.lookRight, 0.0f);
    EXPECT_EQ(frame.lookUp, 0.0f);

    settings.invertY = true;
    // New settings apply to a reader already in use, from its next update on.
    reader.setSettings(settings);
    frame = reader.update(withAxes(0, 0, 0.0f, -1.0f), 0.1f);
    EXPECT_NEAR(frame.lookUp, -10.0f, 1e-3f) << "inverted: stick up looks down";
}

TEST(GamepadButtons, StandForTheDefaultKeysOfTheirActions) {
    GamepadReader reader;
    // The reader compares each state with the one before, so the order of the updates below
    // matters. This one connects the pad with all buttons up, which makes the A that follows a
    // fresh press.
    reader.update(pad(), 0.016f);
    EXPECT_EQ(keysOf(reader.update(pressing({GLFW_GAMEPAD_BUTTON_A}), 0.016f)),
              (std::vector<std::pair<int, bool>>{{GLFW_KEY_SPACE, true}}));
    EXPECT_TRUE(keysOf(reader.update(pressing({GLFW_GAMEPAD_BUTTON_A}), 0.016f)).empty())
        << "held: no repeat";
    EXPECT_EQ(keysOf(reader.update(pad(), 0.016f)),
              (std::vector<std::pair<int, bool>>{{GLFW_KEY_SPACE, false}}))
        << "let go: the jump re-arms";
    EXPECT_EQ(keysOf(reader.update(pressing({GLFW_GAMEPAD_BUTTON_X}), 0.016f)),
              (std::vector<std::pair<int, bool>>{{GLFW_KEY_E, true}}));
    // X is missing from this state, so E is released first. Pause then goes down and up within one
    // frame, as a tap, while jump and interact stay down as long as their button does.
    EXPECT_EQ(
        keysOf(reader.update(pressing({GLFW_GAMEPAD_BUTTON_START}), 0.016f)),
        (std::vector<std::pair<int, bool>>{{GLFW_KEY_E, false}, {GLFW_KEY_P, true}, {GLFW_KEY_P, false}}));
    // Letting go of START adds nothing here, because the release of P was already sent in the
    // frame of its press.
    EXPECT_EQ(keysOf(reader.update(pressing({GLFW_GAMEPAD_BUTTON_BACK}), 0.016f)),
              (std::vector<std::pair<int, bool>>{{GLFW_KEY_M, true}, {GLFW_KEY_M, false}}));
}

// The bumper acts as a held key, in contrast to the tap that BACK sends for M: Tab goes down with
// the button and comes up when the button does or when the pad vanishes. Without that last release
// the map would stay open with no button left to close it.
TEST(GamepadButtons, TheLeftBumperHoldsTheWholeMapOpenAndAGoneAwayPadLetsGoOfIt) {
    GamepadReader reader;
    reader.update(pad(), 0.016f);
    EXPECT_EQ(keysOf(reader.update(pressing({GLFW_GAMEPAD_BUTTON_LEFT_BUMPER}), 0.016f)),
              (std::vector<std::pair<int, bool>>{{GLFW_KEY_TAB, true}}));
    EXPECT_TRUE(keysOf(reader.update(pressing({GLFW_GAMEPAD_BUTTON_LEFT_BUMPER}), 0.016f)).empty())
        << "held open";
    EXPECT_EQ(keysOf(reader.update(pad(), 0.016f)),
              (std::vector<std::pair<int, bool>>{{GLFW_KEY_TAB, false}}));
    reader.update(pressing({GLFW_GAMEPAD_BUTTON_LEFT_BUMPER}), 0.016f);
    EXPECT_EQ(keysOf(reader.update(GamepadState{}, 0.016f)),
              (std::vector<std::pair<int, bool>>{{GLFW_KEY_TAB, false}}));
}

TEST(GamepadMenus, DpadAndStickMoveAButtonsChooseAndGoBack) {
    GamepadReader reader;
    reader.update(pad(), 0.016f);
    // A yields Accept here and the press of Space in the test above: update is given only the
    // pad's state and the frame time, and a frame carries menu moves and actions side by side.
    const std::pair<int, MenuMove> presses[] = {
        {GLFW_GAMEPAD_BUTTON_DPAD_DOWN, MenuMove::Down}, {GLFW_GAMEPAD_BUTTON_DPAD_UP, MenuMove::Up},
        {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, MenuMove::Left}, {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, MenuMove::Right},
        {GLFW_GAMEPAD_BUTTON_A, MenuMove::Accept},       {GLFW_GAMEPAD_BUTTON_B, MenuMove::Back},
    };
    for (const auto& [button, move] : presses) {
        EXPECT_EQ(reader.update(pressing({button}), 0.016f).menu, move);
        EXPECT_EQ(reader.update(pressing({button}), 0.016f).menu, MenuMove::None) << "once per press";
        // All buttons up again, so that the next press is seen as a new one.
        reader.update(pad(), 0.016f);
    }
    // A held stick moves once, then repeats after a pause.
    int moves = 0;
    // Positive y is down. The count takes in the first move, which comes at once, and the repeats
    // within the second; the range leaves room for the rounding of sixty added frame times.
    for (int frame = 0; frame < 60; ++frame) { // one second at 60 frames
        moves += reader.update(withAxes(0.0f, 0.9f), 1.0f / 60.0f).menu == MenuMove::Down ? 1 : 0;
    }
    EXPECT_GE(moves, 4);
    EXPECT_LE(moves, 6);
    // The stick goes from down to left without passing the centre. A new direction moves at once
    // and does not wait for the repeat of the old one.
    EXPECT_EQ(reader.update(withAxes(-0.9f, 0.0f), 0.016f).menu, MenuMove::Left);
}

// Both connection flags mark a change and last one update: connected is already false in the
// second frame with the pad there, and disconnected in the second frame without it. Buttons still
// held when the pad goes are released in that same frame, so no action stays stuck.
TEST(GamepadConnection, AGoneAwayPadSaysSoAndLetsGoOfWhatItHeld) {
    GamepadReader reader;
    GamepadFrame frame = reader.update(pad(), 0.016f);
    EXPECT_TRUE(frame.connected);
    frame = reader.update(pressing({GLFW_GAMEPAD_BUTTON_A, GLFW_GAMEPAD_BUTTON_X}), 0.016f);
    EXPECT_FALSE(frame.connected);
    frame = reader.update(GamepadState{}, 0.016f);
    EXPECT_TRUE(frame.disconnected);
    EXPECT_EQ(keysOf(frame),
              (std::vector<std::pair<int, bool>>{{GLFW_KEY_SPACE, false}, {GLFW_KEY_E, false}}));
    EXPECT_EQ(frame.walkX, 0.0f);
    frame = reader.update(GamepadState{}, 0.016f);
    EXPECT_FALSE(frame.disconnected) << "said once";
    EXPECT_TRUE(reader.update(pad(), 0.016f).connected) << "and back again";
}

// Button names match in either case, and a trigger is an axis, so it is no button name. Of two
// actions on one button the earlier, jump, keeps it and map falls back to its default. Each
// refused value costs one line and leaves the other settings as read.
TEST(GamepadSettingsFile, ButtonsByNameAndWrongValuesKeepTheirDefaultWithOneLine) {
    const std::string text = "[gamepad]\njump = b\ninteract = Y\npause = LEFT_TRIGGER\nmap = b\n"
                             "look_speed = 90\ndead_zone = 2\ninvert_y = yes\n";
    const INIReader reader(text.c_str(), text.size());
    std::ostringstream log;
    // The file name serves the messages only; the values come from the text parsed above.
    const GamepadSettings settings = readGamepadSettings(reader, "c.ini", log);
    EXPECT_EQ(settings.jump, GLFW_GAMEPAD_BUTTON_B);
    EXPECT_EQ(settings.interact, GLFW_GAMEPAD_BUTTON_Y);
    EXPECT_EQ(settings.pause, GLFW_GAMEPAD_BUTTON_START);
    EXPECT_EQ(settings.map, GLFW_GAMEPAD_BUTTON_BACK);
    EXPECT_EQ(settings.lookSpeed, 90.0f);
    EXPECT_EQ(settings.deadZone, GamepadSettings{}.deadZone);
    EXPECT_TRUE(settings.invertY);
    EXPECT_EQ(
        log.str(),
        "ERROR: c.ini: [gamepad] pause = LEFT_TRIGGER is no gamepad button name. Using the default START "
        "instead.\n"
        "ERROR: c.ini: [gamepad] map = b is already the button of jump. Using the default BACK instead.\n"
        "ERROR: c.ini: [gamepad] dead_zone = 2 is no number from 0 to 0.9. Using the default 0.2 instead.\n");
}

// Two pads remain from seven lines: the second line for a GUID replaces the first, and the
// comment, the other platform's line and the two malformed ones are passed over.
TEST(GamepadMappingsFile, OneLinePerPadOfThisSystemTheLaterOneKept) {
    GamepadMappings mappings;
    mappings.parse("# SDL_GAMECONTROLLERCONFIG lines\n"
                   "03000000de280000ff11000001000000,Old Name,a:b0,platform:Linux,\n"
                   "030000005E0400008E02000010010000,Xbox Pad,a:b0,b:b1,platform:Linux,\r\n"
                   "03000000de280000ff11000001000000,New Name,a:b1,platform:Linux,\n"
                   "78696e70757401000000000000000000,Windows Pad,a:b0,platform:Windows,\n"
                   "not a mapping\n"
                   "0300000000000000000000000000000\n");
    EXPECT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings.lineFor("03000000de280000ff11000001000000"),
              "03000000de280000ff11000001000000,New Name,a:b1,platform:Linux,");
    // The GUID is found in lower case though the file has it in upper case. The stored line keeps
    // its own spelling but loses the carriage return.
    EXPECT_EQ(mappings.lineFor("030000005e0400008e02000010010000"),
              "030000005E0400008E02000010010000,Xbox Pad,a:b0,b:b1,platform:Linux,");
    EXPECT_EQ(mappings.lineFor("78696e70757401000000000000000000"), "");
}

// Only a regular file of at most 4 MiB is read: a device never ends, a FIFO would wait for a writer,
// a folder holds no mappings. Each gets one line and start-up goes on.
TEST(GamepadMappingsFile, WhatIsNoUsableFileGetsOneLineAndIsNeverWaitedFor) {
    TempTree tree;
    const std::string fifo = tree.path("fifo");
    // Nothing ever opens the other end, so a plain blocking open for reading would never return.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The NUL case gives its length, since a string built from the bare literal would end before
    // the first NUL. The large file is one byte over the limit, the smallest size to be refused
    // for it.
    const std::pair<std::string, const char*> cases[] = {
        {"/dev/zero", "it is a character device"},
        {fifo, "it is a FIFO"},
        {tree.makeDirectory("folder"), "it is a directory"},
        {tree.path("missing.txt"), "No such file or directory"},
        {tree.write("nul.txt", std::string("0300\0\0", 6)), "it holds NUL bytes"},
        {tree.write("large.txt", std::string(maxGamepadMappingsBytes + 1, '#')), "it is larger than 4 MiB"},
    };
    for (const auto& [path, why] : cases) {
        // In a child of its own, so a read that never ends fails the test instead of hanging it.
        ChildProcess loader([&path = path, why = why] {
            // A failed EXPECT in the child would be recorded only there. The child therefore
            // reports through its error output and its exit status, which the parent checks below.
            std::ostringstream log;
            GamepadMappings mappings;
            loadGamepadMappings(path, "", log, mappings);
            if (log.str() != "ERROR: Could not read the gamepad mappings '" + path + "' (" + why + ").\n") {
                std::fputs(log.str().c_str(), stderr);
                std::_Exit(1);
            }
        });
        const ProcessResult result = loader.finish(std::chrono::seconds(20));
        EXPECT_TRUE(result.exited) << path << " was waited for";
        EXPECT_EQ(result.exitStatus, 0) << path << ": " << result.errors;
    }
    // Without a named file, a folder's missing gamecontrollerdb.txt is no error.
    std::ostringstream log;
    GamepadMappings mappings;
    // An empty first argument means that no file was named, and the folder is searched instead.
    // This folder does not exist either, and still nothing is logged.
    loadGamepadMappings("", tree.path("config"), log, mappings);
    EXPECT_EQ(log.str(), "");
}

TEST(GamepadMappingsFile, AFileOfManyPadsIsReadInOnePass) {
    // 60 000 pads of their own GUIDs, close to the 4 MiB limit: the window system is given none of
    // them until one of those pads connects.
    std::string text;
    char line[128];
    for (unsigned i = 0; i < 60000; ++i) {
        // The GUID is 4 + 8 + 4 + 16 = 32 digits and differs for each i by its second group alone.
        // A line takes 56 bytes, so the file has 3,360,000 of the 4,194,304 allowed.
        std::snprintf(line, sizeof line, "0300%08x0000%016x,P,a:b0,platform:Linux,\n", i, i * 7919u);
        text += line;
    }
    ASSERT_LT(text.size(), maxGamepadMappingsBytes);
    TempTree tree;
    const std::string path = tree.write("gamecontrollerdb.txt", text);
    // GLFW's gamepad calls return at once with an error before glfwInit, so the load runs with the
    // library up.
    ASSERT_EQ(glfwInit(), GLFW_TRUE);
    std::ostringstream log;
    GamepadMappings mappings;
    loadGamepadMappings("", tree.root(), log, mappings);
    glfwTerminate();
    EXPECT_EQ(log.str(), "Gamepad mappings read from '" + path + "': 60000 pads.\n");
    // Counted after glfwTerminate: the lines belong to the mappings object and outlive the
    // library's shutdown.
    EXPECT_EQ(mappings.size(), 60000u);
}

} // namespace
