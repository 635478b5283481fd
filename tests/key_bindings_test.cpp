// The [controls] file: GLFW key names, a wrong name kept at its default with one line, and real keys
// turned into the default keys the rest of the game (and every demo) speaks.
#include "app/actions.h"
#include "app/key_bindings.h"
#include "app/window_mode.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// The tests hand INI text held in memory to readKeyBindings, then compare the bindings it returns
// and the lines it writes to a string stream; no settings file is opened, and "c.ini" is just the
// label expected in the messages. The resulting or hand-edited bindings then go through
// toDefaultKey, ActionMap and bindingRefusal, which have to agree on who owns a key. Key and mouse
// button codes share one int, with -1 for neither. The last test stands apart and checks the
// arithmetic of fitInsideScreen.
INIReader readerOf(const std::string& text) {
    return INIReader(text.c_str(), text.size());
}

// The near misses pin down that the whole name has to match: SPAC is too short, SPACEX too long,
// and the GLFW_KEY_ prefix is not accepted. Buttons one to three go by LEFT, RIGHT and MIDDLE, so
// MOUSE_1 is refused while MOUSE_4 to MOUSE_8 are names.
TEST(KeyNames, GlfwNamesInAnyCase) {
    const std::pair<const char*, int> cases[] = {
        {"W", GLFW_KEY_W},
        {"w", GLFW_KEY_W},
        {"SPACE", GLFW_KEY_SPACE},
        {"Space", GLFW_KEY_SPACE},
        {"F12", GLFW_KEY_F12},
        {"left_shift", GLFW_KEY_LEFT_SHIFT},
        {"UP", GLFW_KEY_UP},
        {"KP_ENTER", GLFW_KEY_KP_ENTER},
        {"0", GLFW_KEY_0},
        {"SPAC", -1},
        {"SPACEX", -1},
        {"", -1},
        {"GLFW_KEY_W", -1},
        {"F13", GLFW_KEY_F13},
        {"f25", GLFW_KEY_F25},
        {"WORLD_1", GLFW_KEY_WORLD_1},
        {"F26", -1},
        {"mouse_left", mouseButtonCode(GLFW_MOUSE_BUTTON_LEFT)},
        {"MOUSE_RIGHT", mouseButtonCode(GLFW_MOUSE_BUTTON_RIGHT)},
        {"Mouse_Middle", mouseButtonCode(GLFW_MOUSE_BUTTON_MIDDLE)},
        {"mouse_4", mouseButtonCode(GLFW_MOUSE_BUTTON_4)},
        {"MOUSE_8", mouseButtonCode(GLFW_MOUSE_BUTTON_8)},
        {"MOUSE_9", -1},
        {"MOUSE", -1},
        {"MOUSE_1", -1},
    };
    for (const auto& [name, code] : cases) {
        EXPECT_EQ(keyCodeFromName(name), code) << name;
    }
    EXPECT_STREQ(keyNameOf(GLFW_KEY_SPACE), "SPACE");
    // A mouse button's code is none of a key's, and its name reads back to it (the player's file).
    for (int button = 0; button < mouseButtonCount; ++button) {
        const int code = mouseButtonCode(button);
        EXPECT_TRUE(isMouseButtonCode(code));
        EXPECT_EQ(keyCodeFromName(keyNameOf(code)), code) << keyNameOf(code);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(std::string(keyNameOf(code)).rfind("MOUSE_", 0), 0u) << code;
    }
    // GLFW_KEY_LAST is the highest key code GLFW has, so this checks the end of the key range as
    // well as the "no key" value.
    EXPECT_FALSE(isMouseButtonCode(GLFW_KEY_LAST) || isMouseButtonCode(-1));
    EXPECT_EQ(mouseButtonCode(mouseButtonCount), -1);
    EXPECT_EQ(mouseButtonCode(-1), -1);
}

TEST(ControlsFile, MouseButtonsBindAsKeysDoAndActOnlyForTheirAction) {
    struct Case {
        const char* file;
        const char* action;
        int code;
        const char* log; // the start of the one line, "" for none
    };
    const int right = mouseButtonCode(GLFW_MOUSE_BUTTON_RIGHT);
    const int left = mouseButtonCode(GLFW_MOUSE_BUTTON_LEFT);
    // The two rows with the same text look at one action each. In the row where map and jump both
    // ask for the right button, map gives way although its line comes first: the order of the
    // lines in the file does not decide who keeps a key.
    const Case cases[] = {
        {"interact = mouse_right", "interact", right, ""},
        {"jump = MOUSE_LEFT\nforward = mouse_5", "jump", left, ""},
        {"jump = MOUSE_LEFT\nforward = mouse_5", "forward", mouseButtonCode(GLFW_MOUSE_BUTTON_5), ""},
        {"map = mouse_right\njump = mouse_right", "map", GLFW_KEY_M,
         "ERROR: c.ini: [controls] map = mouse_right is already the key of jump. Using the default M"},
        {"pause = mouse_9", "pause", GLFW_KEY_P,
         "ERROR: c.ini: [controls] pause = mouse_9 is no key or mouse button name. Using the default P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ostringstream log;
        const KeyBindings bindings =
            readKeyBindings(readerOf(std::string("[controls]\n") + c.file), "c.ini", log);
        const BoundAction* bound =
            std::find_if(std::begin(boundActions), std::end(boundActions),
                         [&](const BoundAction& a) { return std::strcmp(a.settingsKey, c.action) == 0; });
        // A row naming an action that is not in boundActions stops here, before the end iterator
        // would be dereferenced below.
        ASSERT_NE(bound, std::end(boundActions));
        EXPECT_EQ(bindings.*bound->member, c.code);
        EXPECT_EQ(log.str().rfind(c.log, 0), 0u) << log.str();
    }
    // A bound button does its action and nothing else; an unbound one does nothing.
    KeyBindings keys = defaultKeyBindings();
    // Set directly on the struct, so no refusal check runs. The ActionMap is built after the
    // change and has to reflect it.
    keys.interact = right;
    const ActionMap actions(keys);
    EXPECT_EQ(actions.playAction(right, 0), Action::Interact);
    EXPECT_EQ(actions.playAction(left, 0), noAction);
    EXPECT_EQ(actions.playAction(GLFW_KEY_E, 0), noAction) << "E is free now";
    EXPECT_EQ(actions.keyOf(Action::Interact), right);
    EXPECT_EQ(toDefaultKey(keys, right), GLFW_KEY_E) << "recordings name it by its default key";
    // Index 4 is jump in boundActions. It is refused the right button because interact was given
    // it above.
    EXPECT_EQ(bindingRefusal(keys, 4, right), "is already the key of interact");
}

// The section and one key are written in another case than the table's, and are still read.
TEST(ControlsFile, BindsByNameAndKeepsTheDefaultOfAWrongNameWithOneLine) {
    std::ostringstream log;
    const KeyBindings bindings = readKeyBindings(
        readerOf("[Controls]\nforward = UP\nJUMP = left_control\ninteract = Fire\npause = \n"), "c.ini", log);
    EXPECT_EQ(bindings.forward, GLFW_KEY_UP);
    EXPECT_EQ(bindings.jump, GLFW_KEY_LEFT_CONTROL);
    EXPECT_EQ(bindings.interact, GLFW_KEY_E);
    EXPECT_EQ(bindings.pause, GLFW_KEY_P) << "an empty value keeps the default silently";
    EXPECT_EQ(bindings.back, GLFW_KEY_S);
    // The whole log is compared, so this also shows that the empty pause value and the untouched
    // back wrote nothing.
    EXPECT_EQ(log.str(), "ERROR: c.ini: [controls] interact = Fire is no key or mouse button name. Using the "
                         "default E instead.\n");
}

TEST(ControlsFile, RefusesFixedKeysAndSharedKeysWithOneLineKeepingTheDefault) {
    struct Case {
        const char* file;
        KeyBindings expected;
        const char* log;
    };
    KeyBindings swapped = defaultKeyBindings();
    swapped.forward = GLFW_KEY_SPACE;
    swapped.jump = GLFW_KEY_W;
    KeyBindings forwardOnQ = defaultKeyBindings();
    forwardOnQ.forward = GLFW_KEY_Q;
    // Traced for the row that uses it: forward takes Q, back asks for Q too and returns to S, and
    // jump, which had asked for S, now meets back there and returns to SPACE. Only forward ends up
    // moved, which is why the set equals forwardOnQ.
    KeyBindings jumpOnQAndBackDefault = forwardOnQ;
    KeyBindings jumpOnQ = defaultKeyBindings();
    jumpOnQ.forward = GLFW_KEY_SPACE;
    jumpOnQ.jump = GLFW_KEY_Q;
    const Case cases[] = {
        {"forward = ESCAPE", defaultKeyBindings(),
         "ERROR: c.ini: [controls] forward = ESCAPE is a fixed key (Escape, F1, F2, L, T and N cannot be "
         "rebound). Using the default W instead.\n"},
        {"map = f1", defaultKeyBindings(), "ERROR: c.ini: [controls] map = f1 is a fixed key"},
        {"jump = L", defaultKeyBindings(), "ERROR: c.ini: [controls] jump = L is a fixed key"},
        {"back = t", defaultKeyBindings(), "ERROR: c.ini: [controls] back = t is a fixed key"},
        {"left = N", defaultKeyBindings(), "ERROR: c.ini: [controls] left = N is a fixed key"},
        {"pause = F2", defaultKeyBindings(), "ERROR: c.ini: [controls] pause = F2 is a fixed key"},
        // The moved action gives way to the one that keeps its default key.
        {"forward = SPACE", defaultKeyBindings(),
         "ERROR: c.ini: [controls] forward = SPACE is already the key of jump. Using the default W "
         "instead.\n"},
        {"jump = w", defaultKeyBindings(),
         "ERROR: c.ini: [controls] jump = w is already the key of forward. Using the default SPACE "
         "instead.\n"},
        // Both moved onto one key: the later gives way.
        {"forward = Q\njump = Q", forwardOnQ,
         "ERROR: c.ini: [controls] jump = Q is already the key of forward. Using the default SPACE "
         "instead.\n"},
        // Going back to its default, a refused one may meet another moved one there: that one gives way too.
        {"forward = Q\nback = Q\njump = S", jumpOnQAndBackDefault,
         "ERROR: c.ini: [controls] back = Q is already the key of forward. Using the default S instead.\n"
         "ERROR: c.ini: [controls] jump = S is already the key of back. Using the default SPACE instead.\n"},
        // A key freed by another line is free: swaps and moves along are fine.
        {"forward = SPACE\njump = W", swapped, ""},
        {"forward = SPACE\njump = Q", jumpOnQ, ""},
    };
    for (const Case& c : cases) {
        std::ostringstream log;
        const KeyBindings bindings =
            readKeyBindings(readerOf(std::string("[controls]\n") + c.file), "c.ini", log);
        // Every bound action is compared, not just those in the text, so a refusal that disturbs a
        // third action fails too.
        for (const BoundAction& action : boundActions) {
            EXPECT_EQ(bindings.*action.member, c.expected.*action.member)
                << c.file << ": " << action.settingsKey;
        }
        EXPECT_EQ(log.str().rfind(c.log, 0), 0u) << c.file << "\n" << log.str();
        const std::string text = log.str();
        const std::string expected = c.log;
        const auto lines = std::count(expected.begin(), expected.end(), '\n');
        // Some rows give only the start of their message, without a newline, so their count of 0
        // is raised to 1. Rows with full text count their own newlines, 2 for the chained refusal.
        // An empty expectation demands 0 lines, which the prefix test above cannot do, since an
        // empty prefix matches anything.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), expected.empty() ? 0 : std::max<long>(lines, 1))
            << c.file << ": one line per refusal";
    }
}

// An empty answer means the key may be taken. Otherwise the text is the middle part of the log
// line, without the file name or the note about the default.
TEST(ControlsFile, TheSameRefusalAnswersARebindingInTheGame) {
    const KeyBindings keys = defaultKeyBindings();
    const std::size_t jump = 4;
    // The calls below address the action by its position, so a reordered boundActions stops the
    // test here instead of testing another action.
    ASSERT_STREQ(boundActions[jump].settingsKey, "jump");
    EXPECT_EQ(bindingRefusal(keys, jump, GLFW_KEY_Q), "");
    EXPECT_EQ(bindingRefusal(keys, jump, GLFW_KEY_SPACE), "") << "its own key again";
    EXPECT_EQ(bindingRefusal(keys, jump, GLFW_KEY_E), "is already the key of interact");
    EXPECT_EQ(bindingRefusal(keys, jump, GLFW_KEY_ESCAPE).rfind("is a fixed key", 0), 0u);
    EXPECT_EQ(bindingRefusal(keys, jump, -1), "is no key or mouse button name");
}

// A real key bound to an action becomes that action's default key. W and Q differ although neither
// is bound here: W is the default of forward, so passing it on would still walk, and it becomes
// -1; Q is no action's default and passes unchanged.
TEST(ControlsFile, RealKeysBecomeTheDefaultKeysOfTheirActions) {
    KeyBindings bindings = defaultKeyBindings();
    bindings.forward = GLFW_KEY_UP;
    bindings.jump = GLFW_KEY_E; // swapped with interact
    bindings.interact = GLFW_KEY_SPACE;
    const std::pair<int, int> cases[] = {
        {GLFW_KEY_UP, GLFW_KEY_W},    // the new forward key walks forward
        {GLFW_KEY_W, -1},             // the old one does nothing now
        {GLFW_KEY_E, GLFW_KEY_SPACE}, // jumps
        {GLFW_KEY_SPACE, GLFW_KEY_E}, // interacts
        {GLFW_KEY_A, GLFW_KEY_A},     // unchanged bindings pass as they are
        {GLFW_KEY_F1, GLFW_KEY_F1},   // switches that cannot be bound
        {GLFW_KEY_ESCAPE, GLFW_KEY_ESCAPE},
        {GLFW_KEY_Q, GLFW_KEY_Q}, // unknown keys stay unknown to the key table
    };
    for (const auto& [real, seen] : cases) {
        EXPECT_EQ(toDefaultKey(bindings, real), seen) << keyNameOf(real);
    }
    // With nothing rebound the translation must leave each action's key as it is.
    for (const BoundAction& action : boundActions) {
        const int key = defaultKeyBindings().*action.member;
        EXPECT_EQ(toDefaultKey(defaultKeyBindings(), key), key) << action.settingsKey;
    }
}

// The smaller of the two ratios sets the scale. For 2600x1600 on 1920x1200 these are 0.738 and
// 0.75, so the width fills the screen and the height is 1600 * 1920 / 2600 = 1181.5, cut to 1181.
// On 2600x1000 the height's 0.625 wins and gives 1625x1000. A window that already fits, or a
// screen of 0x0, leaves the size alone with reduced false.
TEST(WindowFit, ALargerWindowShrinksToTheScreenWithItsAspect) {
    struct Case {
        int width, height, screenWidth, screenHeight;
        FittedSize expected;
    };
    const Case cases[] = {
        {2600, 1600, 1920, 1200, {1920, 1181, true}}, // width decides
        {2600, 1600, 2600, 1000, {1625, 1000, true}}, // height decides
        {1280, 720, 1920, 1200, {1280, 720, false}},
        {1920, 1200, 1920, 1200, {1920, 1200, false}}, // exactly the screen
        {2600, 1600, 0, 0, {2600, 1600, false}},       // no screen known
    };
    for (const Case& c : cases) {
        const FittedSize fitted = fitInsideScreen(c.width, c.height, c.screenWidth, c.screenHeight);
        EXPECT_EQ(fitted.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.height, c.expected.height) << c.width << "x" << c.height;
        EXPECT_EQ(fitted.reduced, c.expected.reduced) << c.width << "x" << c.height;
    }
}

} // namespace
