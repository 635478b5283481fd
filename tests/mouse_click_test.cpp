// Real left clicks, sent to a real window by xdotool under Xvfb, through the game's own mouse-button
// callback: what the player clicks is what the screens act on.
#include "app/app_state.h"
#include "render/menu_screens.h"
#include "support/display_input_lock.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// From GLFW's X11 native access; declared here because Xlib's macros (None, Bool) clash with GoogleTest.
extern "C" unsigned long glfwGetX11Window(GLFWwindow* window);

namespace {

constexpr int windowPixelsWide = 600;
constexpr int windowPixelsHigh =
    800; // low enough for the title buttons to overlap: start 90..140, quit 70..120
// At 600 wide the buttons span x 210..410.

int callbackCalls = 0;

void countingCallback(GLFWwindow* window, int button, int action, int modifiers) {
    ++callbackCalls;
    mouseButtonCallback(window, button, action, modifiers);
}

class RealClickTest : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "xdotool is not installed";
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
        glfwSetWindowUserPointer(window, &screens);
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
    MenuScreens screens{nullptr, nullptr, nullptr, nullptr};
    GLFWwindow* window = nullptr;
};

struct ClickCase {
    const char* what;
    GameState state;
    int x;
    int yFromBottom;
    bool start, quit, back;
};

TEST_F(RealClickTest, ButtonsHitWhereTheyAreDrawn) {
    const ClickCase cases[] = {
        {"start's top-left corner", GameState::Title, 210, 140, true, false, false},
        {"start's right edge", GameState::Title, 410, 130, true, false, false},
        {"one pixel right of the buttons", GameState::Title, 411, 130, false, false, false},
        {"overlap of start and quit", GameState::Title, 300, 100, true, false, false},
        {"quit below the overlap", GameState::Title, 300, 75, false, true, false},
        {"quit's bottom edge", GameState::Title, 300, 70, false, true, false},
        {"below quit", GameState::Title, 300, 69, false, false, false},
        {"won: menu", GameState::Won, 300, 100, false, false, true},
        {"lost: menu's top edge", GameState::Lost, 300, 120, false, false, true},
        {"lost: above menu", GameState::Lost, 300, 121, false, false, false},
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
    // The frames last saw a 2600 x 900 window; the real one is 600 x 800.
    windowWidth = 2600;
    windowHeight = 900;
    sessionState.gameState = GameState::Title;
    click(300, 780);
    EXPECT_DOUBLE_EQ(inputState.cursorY, 120.0); // 900 - 780, not 800 - 780
    EXPECT_EQ(windowWidth, windowPixelsWide);
    EXPECT_EQ(windowHeight, windowPixelsHigh);
    // Hit-tested at the re-read size: at 2600 wide the buttons would start at x = 1210.
    EXPECT_TRUE(inputState.startClicked);
}

TEST_F(RealClickTest, WithoutScreensOnlyTheCursorIsWritten) {
    glfwSetWindowUserPointer(window, nullptr);
    windowHeight = 900;
    sessionState.gameState = GameState::Title;
    click(300, 780);
    EXPECT_DOUBLE_EQ(inputState.cursorY, 120.0);
    EXPECT_EQ(windowHeight, 900);
    EXPECT_FALSE(inputState.startClicked);
}

} // namespace
