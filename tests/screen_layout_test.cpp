// Where every screen line, button, HUD line and the minimap land, and which button a bottom-up
// cursor hits. All pure arithmetic: no window needed.
#include "app/input.h"
#include "render/hud.h"
#include "render/menu_screens.h"
#include "world/session.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct PenCase {
    std::string what;
    float x;
    float y;
    float scale;
    float expectedX;
    float expectedY;
    float expectedScale;
};

void PrintTo(const PenCase& c, std::ostream* os) {
    *os << c.what;
}

class PenAt2600x1600 : public testing::TestWithParam<PenCase> {};

TEST_P(PenAt2600x1600, LandsWhereThePlayerExpectsIt) {
    const PenCase& c = GetParam();
    EXPECT_FLOAT_EQ(c.x, c.expectedX);
    EXPECT_FLOAT_EQ(c.y, c.expectedY);
    EXPECT_FLOAT_EQ(c.scale, c.expectedScale);
}

MenuScreens screensWithoutText() {
    return MenuScreens(nullptr, nullptr, nullptr, nullptr);
}

PenCase fromScreen(const ScreenLayout& layout, std::size_t index, const char* expectedText, float x, float y,
                   float scale) {
    EXPECT_LT(index, layout.count);
    const ScreenLine& line = layout.lines[index];
    EXPECT_STREQ(line.text, expectedText);
    return {expectedText, line.x, line.y, line.scale, x, y, scale};
}

PenCase fromHud(const HudLine& line, const char* what, float x, float y, float scale) {
    return {what + std::string(" ") + line.text, line.x, line.y, line.scale, x, y, scale};
}

std::vector<PenCase> pensAt2600x1600() {
    const MenuScreens screens = screensWithoutText();
    const ScreenLayout title = screens.titleScreenLayout(2600.0f, 1600.0f);
    const ScreenLayout won = screens.wonScreenLayout(2600.0f, 1600.0f);
    const ScreenLayout lost = screens.lostScreenLayout(2600.0f, 1600.0f);
    SessionState session;
    session.keyCount = 1;
    const PromptLines prompts = [] {
        SessionState nearKey;
        nearKey.nearKey1 = true;
        return promptLines(nearKey, 2600, 1600);
    }();
    const MinimapRect map = minimapRect(2600, 1600);
    return {
        fromScreen(title, 0, "Tobolt Pellix", 800, 1300, 1.75f),
        fromScreen(title, 1, "Orrindel", 900, 1200, 1.0f),
        fromScreen(title, 2, "Start Game", 1210, 190, 1.0f),
        fromScreen(title, 3, "Quit", 1210, 120, 1.0f),
        fromScreen(won, 0, "Congratulations!", 1000, 1400, 1.5f),
        fromScreen(won, 1, "You made it out!", 1100, 1300, 0.75f),
        fromScreen(won, 2, "Menu", 1210, 120, 1.0f),
        fromScreen(lost, 0, "Game Over", 1000, 1400, 1.5f),
        fromScreen(lost, 1, "..time has run out", 1100, 1300, 0.75f),
        fromScreen(lost, 2, "Menu", 1210, 120, 1.0f),
        fromHud(timeLeftLine(session, 2600, 1600), "time", 1274, 1565, 0.7f),
        fromHud(keyCounterLine(session, 1600), "keys", 25, 1565, 0.7f),
        fromHud(frameRateLine(60.0f), "frame rate", 25, 25, 0.5f),
        {"prompt", prompts.x, prompts.y, prompts.scale, 1300, 800, 0.7f},
        {"map bottom-left", map.bottomLeft.x, map.bottomLeft.y, 1.0f, 2280, 1380, 1.0f},
        {"map top-right", map.topRight.x, map.topRight.y, 1.0f, 2580, 1580, 1.0f},
    };
}

INSTANTIATE_TEST_SUITE_P(EveryLine, PenAt2600x1600, testing::ValuesIn(pensAt2600x1600()));

TEST(ScreenLayoutTest, ScreensDrawWithTheirOwnTextObjects) {
    const MenuScreens screens = screensWithoutText();
    const ScreenLayout title = screens.titleScreenLayout(1000.0f, 700.0f);
    ASSERT_EQ(title.count, 4u);
    EXPECT_EQ(title.lines[0].face, ScreenFace::Title);
    EXPECT_EQ(title.lines[1].face, ScreenFace::Title);
    EXPECT_EQ(title.lines[2].face, ScreenFace::Start);
    EXPECT_EQ(title.lines[3].face, ScreenFace::Quit);
    for (const ScreenLayout& end :
         {screens.wonScreenLayout(1000.0f, 700.0f), screens.lostScreenLayout(1000.0f, 700.0f)}) {
        ASSERT_EQ(end.count, 3u);
        EXPECT_EQ(end.lines[0].face, ScreenFace::Title);
        EXPECT_EQ(end.lines[1].face, ScreenFace::Title);
        EXPECT_EQ(end.lines[2].face, ScreenFace::Menu);
    }
}

TEST(ScreenLayoutTest, LowWindowMakesTheTitleButtonsOverlap) {
    const MenuScreens screens = screensWithoutText();
    const TitleButtonPositions buttons = screens.getTitleButtonPositions(2600.0f, 800.0f);
    EXPECT_FLOAT_EQ(buttons.startY, 90.0f);
    EXPECT_FLOAT_EQ(buttons.quitY, 70.0f);
    EXPECT_LT(buttons.startY, buttons.quitY + screens.getButtonHeight());
    EXPECT_FLOAT_EQ(screens.getEndButtonPosition(2600.0f, 800.0f).menuY, 70.0f);
}

TEST(ScreenLayoutTest, ButtonsFollowTheWindowSizeAndTheMapMatrixPlacesItsCorner) {
    const MenuScreens screens = screensWithoutText();
    const TitleButtonPositions small = screens.getTitleButtonPositions(800.0f, 600.0f);
    EXPECT_FLOAT_EQ(small.x, 310.0f);
    EXPECT_FLOAT_EQ(small.startY, 65.0f);
    const glm::vec4 corner =
        minimapModelMatrix(2600, 1600) * glm::vec4(minimapWidth, minimapHeight, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(corner.x, 2580.0f);
    EXPECT_FLOAT_EQ(corner.y, 1580.0f);
}

TEST(HudLayoutTest, OddWidthPutsThePromptPenAtTheTruncatedHalf) {
    SessionState session;
    session.nearDoor = session.key1Collected = session.key2Collected = true;
    const PromptLines prompts = promptLines(session, 2601, 1601);
    EXPECT_FLOAT_EQ(prompts.x, 1300.0f);
    EXPECT_FLOAT_EQ(prompts.y, 800.0f);
    // The time line is halved in floating point, so it keeps the half pixel.
    EXPECT_FLOAT_EQ(timeLeftLine(session, 2601, 1600).x, 1274.5f);
}

struct TimeCase {
    float timeLimit;
    float elapsedTime;
    const char* expected;
};

TEST(HudLayoutTest, TimeLineShowsWholeSecondsCutTowardsZero) {
    const TimeCase cases[] = {
        {180.0f, 0.0f, "Time:180"},  {180.0f, 0.6f, "Time:179"}, // 179.4 s left
        {180.0f, 179.99f, "Time:0"},                             // last fraction of a second
        {180.0f, 180.0f, "Time:0"},                              // the limit exactly
        {180.0f, 180.24f, "Time:0"}, // the losing frame overshoots by less than one clamped frame
    };
    for (const TimeCase& c : cases) {
        SessionState session;
        session.timeLimit = c.timeLimit;
        session.elapsedTime = c.elapsedTime;
        EXPECT_EQ(timeLeftText(session), c.expected) << "elapsed " << c.elapsedTime;
    }
}

TEST(HudLayoutTest, KeyCounterAndFrameRateTexts) {
    SessionState session;
    session.keyCount = 1;
    EXPECT_EQ(keyCounterText(session), "1/2");
    EXPECT_EQ(frameRateText(0.0f), "FPS: 0");
    EXPECT_EQ(frameRateText(59.9f), "FPS: 59");
}

TEST(HudLayoutTest, FrameRateOfAZeroFrameTimeStaysDefined) {
    const float infinite = std::numeric_limits<float>::infinity();
    EXPECT_EQ(frameRateText(infinite), "FPS: " + std::to_string(std::numeric_limits<int>::max()));
    EXPECT_EQ(frameRateText(std::nanf("")), "FPS: 0");
    EXPECT_EQ(truncateTowardZero(-0.9), 0);
    EXPECT_EQ(truncateTowardZero(-1e300), std::numeric_limits<int>::min());
}

struct PromptCase {
    bool nearDoor, key1, key2, nearKey1, nearKey2;
    std::vector<std::string> expected;
};

TEST(HudLayoutTest, PromptsFollowTheNearFlagsAndTheKeysTaken) {
    const std::string escape = escapePrompt;
    const std::string key = keyPrompt;
    const PromptCase cases[] = {
        {false, false, false, false, false, {}},
        {true, true, false, false, false, {}}, // one key is not enough for the door
        {true, true, true, false, false, {escape}},
        {false, false, false, true, false, {key}},
        {false, true, false, true, false, {}}, // key 1 already taken
        {false, false, false, true, true, {key, key}},
        {true, true, true, true, true, {escape}},
        {true, false, true, true, false, {key}},
    };
    for (const PromptCase& c : cases) {
        SessionState session;
        session.nearDoor = c.nearDoor;
        session.key1Collected = c.key1;
        session.key2Collected = c.key2;
        session.nearKey1 = c.nearKey1;
        session.nearKey2 = c.nearKey2;
        const PromptLines prompts = promptLines(session, 100, 100);
        std::vector<std::string> texts(prompts.texts.begin(), prompts.texts.begin() + prompts.count);
        EXPECT_EQ(texts, c.expected) << "door " << c.nearDoor << " keys " << c.key1 << c.key2 << " near "
                                     << c.nearKey1 << c.nearKey2;
    }
}

struct ClickCase {
    const char* what;
    GameState state;
    double cursorX;
    double cursorY; // bottom-up
    float height;
    bool start, quit, back;
};

TEST(ClickTest, HitTestsPerScreen) {
    // Width 2600: buttons span x 1210..1410. Height 1600: start 190..240, quit 120..170.
    // Height 800: start 90..140, quit 70..120 (overlap 90..120).
    const ClickCase cases[] = {
        {"start centre", GameState::Title, 1300, 210, 1600, true, false, false},
        {"start left edge", GameState::Title, 1210, 210, 1600, true, false, false},
        {"start right edge", GameState::Title, 1410, 210, 1600, true, false, false},
        {"start top edge", GameState::Title, 1300, 240, 1600, true, false, false},
        {"start bottom edge", GameState::Title, 1300, 190, 1600, true, false, false},
        {"just right of start", GameState::Title, 1410.001, 210, 1600, false, false, false},
        {"just above start", GameState::Title, 1300, 240.001, 1600, false, false, false},
        {"quit", GameState::Title, 1300, 150, 1600, false, true, false},
        {"between start and quit", GameState::Title, 1300, 180, 1600, false, false, false},
        {"overlap goes to start", GameState::Title, 1300, 100, 800, true, false, false},
        {"quit below the overlap", GameState::Title, 1300, 80, 800, false, true, false},
        {"won menu", GameState::Won, 1300, 150, 1600, false, false, true},
        {"lost menu bottom edge", GameState::Lost, 1300, 120, 1600, false, false, true},
        {"lost: start's place is no button", GameState::Lost, 1300, 210, 1600, false, false, false},
        {"playing", GameState::Playing, 1300, 210, 1600, false, false, false},
        {"quit state", GameState::Quit, 1300, 150, 1600, false, false, false},
    };
    const MenuScreens screens = screensWithoutText();
    for (const ClickCase& c : cases) {
        InputState input;
        screens.applyClick(c.state, c.cursorX, c.cursorY, 2600.0f, c.height, input);
        EXPECT_EQ(input.startClicked, c.start) << c.what;
        EXPECT_EQ(input.quitClicked, c.quit) << c.what;
        EXPECT_EQ(input.backClicked, c.back) << c.what;
    }
}

TEST(ClickTest, FarEdgesAreSummedInFloatBeforeWidening) {
    // 0.1f + 0.2f in float is 0.3f exactly (0.300000011920929); in double the sum differs, so a cursor
    // at the float sum counts as on the edge only when the edge is summed as a float.
    const double floatEdge = static_cast<double>(0.1f + 0.2f);
    EXPECT_TRUE(insideButton(0.2, floatEdge, 0.0f, 0.1f, 1.0f, 0.2f));
    EXPECT_FALSE(insideButton(0.2, std::nextafter(floatEdge, 1.0), 0.0f, 0.1f, 1.0f, 0.2f));
}

} // namespace
