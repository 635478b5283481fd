// Real left clicks, sent to a real window by xdotool under Xvfb, through the game's own mouse-button
// callback: what the player clicks is what the screens act on.
#include "app/menus.h"
#include "render/menu_screens.h"
#include "support/display_input_lock.h"
#include "support/process.h"
#include "support/screen_fonts.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

// From GLFW's X11 native access; declared here because Xlib's macros (None, Bool) clash with GoogleTest.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace {

constexpr int windowPixelsWide = 600;
constexpr int windowPixelsHigh = 800;

int callbackCalls = 0;

// What the game's click reaches, as its window's callback hands it over.
InputState inputState;
SessionState sessionState;
int windowWidth = 0;
int windowHeight = 0;
const MenuScreens* clickedScreens = nullptr;

void countingCallback(GLFWwindow* window, int button, int action, int /*modifiers*/) {
    ++callbackCalls;
    screenClick(
        window, button, action,
        ScreenClickTarget{clickedScreens, sessionState.gameState, windowWidth, windowHeight, inputState});
}

class RealClickTest : public testing::Test {
protected:
    void SetUp() override {
        std::string missing;
        if (!commandsInstalled({"xdotool"}, missing)) {
            GTEST_SKIP() << missing << " is not installed";
        }
        inputLock = std::make_unique<DisplayInputLock>();
        ASSERT_TRUE(glfwInit()) << "no display";
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(windowPixelsWide, windowPixelsHigh, "clicks", nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // Away from the top-left corner, where other tests' windows usually appear.
        glfwSetWindowPos(window, 1200, 200);
        glfwShowWindow(window);
        // xdotool places the pointer from the server's idea of where the window is; wait until the
        // move has reached the server (glfwGetWindowPos asks it), or clicks land beside the window.
        for (int wait = 0; wait < 100; ++wait) {
            int x = 0, y = 0;
            glfwGetWindowPos(window, &x, &y);
            if (x == 1200 && y == 200 && glfwGetWindowAttrib(window, GLFW_VISIBLE)) {
                break;
            }
            glfwWaitEventsTimeout(0.02);
        }
        glfwSetMouseButtonCallback(window, countingCallback);
        clickedScreens = &screens;
        glfwPollEvents();
        inputState = InputState();
        sessionState = SessionState();
        windowWidth = windowPixelsWide;
        windowHeight = windowPixelsHigh;
    }

    void TearDown() override {
        if (window) {
            glfwDestroyWindow(window);
        }
        glfwTerminate();
    }

    // Clicks at window pixel (x, yFromTop) and pumps events until the press and the release have
    // gone through the callback. A window that another process mapped on top may swallow a click, so
    // the window is raised first and the click retried a few times; a lost click fails, never hangs.
    void click(int x, int yFromTop, int button = 1) {
        const std::string id = std::to_string(glfwGetX11Window(window));
        const std::string command = "xdotool windowraise " + id + " mousemove --sync --window " + id + " " +
                                    std::to_string(x) + " " + std::to_string(yFromTop) + " click " +
                                    std::to_string(button);
        const int before = callbackCalls;
        for (int attempt = 0; attempt < 3 && callbackCalls < before + 2; ++attempt) {
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            for (int wait = 0; wait < 40 && callbackCalls < before + 2; ++wait) {
                glfwWaitEventsTimeout(0.05);
            }
        }
        ASSERT_EQ(callbackCalls, before + 2) << "press and release did not arrive";
    }

    std::unique_ptr<DisplayInputLock> inputLock;
    MenuScreens screens = measuredScreens();
    GLFWwindow* window = nullptr;
};

// The whole-pixel positions just inside and just outside a button's drawn label.
struct Edges {
    int left, right, bottom, top; // inside
    int outLeft, outRight, outBelow, outAbove;
};

Edges edgesOf(const MenuScreens& screens, GameState state, ScreenAction action) {
    const ScreenLayout layout = screens.layoutFor(state, windowPixelsWide, windowPixelsHigh);
    const ScreenLine* line = findButton(layout, action);
    EXPECT_NE(line, nullptr);
    const TextBox& b = line->box;
    const int left = static_cast<int>(std::ceil(b.x));
    const int right = static_cast<int>(std::floor(b.right()));
    const int bottom = static_cast<int>(std::ceil(b.y));
    const int top = static_cast<int>(std::floor(b.top()));
    return {left, right, bottom, top, left - 1, right + 1, bottom - 1, top + 1};
}

struct ClickCase {
    const char* what;
    GameState state;
    int x;
    int yFromBottom;
    bool start, quit, back;
};

TEST_F(RealClickTest, ButtonsHitWhereTheirLabelsAreDrawn) {
    const Edges start = edgesOf(screens, GameState::Title, ScreenAction::Start);
    const Edges quit = edgesOf(screens, GameState::Title, ScreenAction::Quit);
    const Edges menu = edgesOf(screens, GameState::Won, ScreenAction::Back);
    const Edges resume = edgesOf(screens, GameState::Paused, ScreenAction::Start);
    const int quitMiddleY = (quit.bottom + quit.top) / 2;
    const ClickCase cases[] = {
        {"start's top-left corner", GameState::Title, start.left, start.top, true, false, false},
        {"start's right edge", GameState::Title, start.right, start.bottom, true, false, false},
        {"one pixel right of start", GameState::Title, start.outRight, start.bottom, false, false, false},
        {"quit's middle", GameState::Title, (quit.left + quit.right) / 2, quitMiddleY, false, true, false},
        {"right of the word quit", GameState::Title, quit.outRight, quitMiddleY, false, false, false},
        {"quit's bottom edge", GameState::Title, quit.left, quit.bottom, false, true, false},
        {"below quit", GameState::Title, quit.left, quit.outBelow, false, false, false},
        {"won: menu", GameState::Won, menu.left, menu.bottom, false, false, true},
        {"lost: menu's top edge", GameState::Lost, menu.left, menu.top, false, false, true},
        {"lost: above menu", GameState::Lost, menu.left, menu.outAbove, false, false, false},
        {"paused: resume", GameState::Paused, resume.left, resume.top, true, false, false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        sessionState.gameState = c.state;
        inputState = InputState();
        click(c.x, windowPixelsHigh - c.yFromBottom);
        EXPECT_DOUBLE_EQ(inputState.cursorX, c.x);
        EXPECT_DOUBLE_EQ(inputState.cursorY, c.yFromBottom);
        EXPECT_EQ(inputState.startClicked, c.start);
        EXPECT_EQ(inputState.quitClicked, c.quit);
        EXPECT_EQ(inputState.backClicked, c.back);
    }
}

TEST_F(RealClickTest, ClickWhilePlayingOnlyWritesTheCursor) {
    sessionState.gameState = GameState::Playing;
    click(300, windowPixelsHigh - 120);
    EXPECT_DOUBLE_EQ(inputState.cursorX, 300.0);
    EXPECT_DOUBLE_EQ(inputState.cursorY, 120.0);
    EXPECT_FALSE(inputState.startClicked);
    EXPECT_FALSE(inputState.quitClicked);
    EXPECT_FALSE(inputState.backClicked);
}

TEST_F(RealClickTest, OtherButtonsAreIgnored) {
    sessionState.gameState = GameState::Title;
    inputState.cursorX = -1.0;
    click(300, windowPixelsHigh - 120, 3);
    EXPECT_DOUBLE_EQ(inputState.cursorX, -1.0);
    EXPECT_FALSE(inputState.startClicked);
}

TEST_F(RealClickTest, FlipUsesTheHeightKnownBeforeTheClickThenTheSizeIsReRead) {
    // The frames last saw a 2600 x 820 window; the real one is 600 x 800.
    windowWidth = 2600;
    windowHeight = 820;
    const Edges start = edgesOf(screens, GameState::Title, ScreenAction::Start);
    const int startMiddleY = (start.bottom + start.top) / 2;
    sessionState.gameState = GameState::Title;
    click(start.left + 2, 820 - startMiddleY);
    EXPECT_DOUBLE_EQ(inputState.cursorY, startMiddleY); // flipped with 820, not 800
    EXPECT_EQ(windowWidth, windowPixelsWide);
    EXPECT_EQ(windowHeight, windowPixelsHigh);
    // Hit-tested at the re-read size: at 2600 wide the buttons would start far to the right.
    EXPECT_TRUE(inputState.startClicked);
}

TEST_F(RealClickTest, WithoutScreensOnlyTheCursorIsWritten) {
    clickedScreens = nullptr;
    windowHeight = 900;
    sessionState.gameState = GameState::Title;
    click(300, 780);
    EXPECT_DOUBLE_EQ(inputState.cursorY, 120.0);
    EXPECT_EQ(windowHeight, 900);
    EXPECT_FALSE(inputState.startClicked);
}

} // namespace
