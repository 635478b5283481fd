// Where every screen line, button, HUD line and the minimap land, and which button a bottom-up
// cursor hits. All pure arithmetic: no window needed.
#include "app/input.h"
#include "app/menus.h"
#include "render/hud.h"
#include "render/menu_screens.h"
#include "support/screen_fonts.h"
#include "world/session.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// x, y and scale hold what the layout code gave, and the expected fields hold the hand-written
// numbers. Both are filled in while the case list is built, so the test body only compares them.
struct PenCase {
    std::string what;
    float x;
    float y;
    float scale;
    float expectedX;
    float expectedY;
    float expectedScale;
};

// GoogleTest finds this overload through the namespace of PenCase, so it has to stay beside the
// struct. A failing case is then shown by its name and not as raw bytes.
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

// No run is noted on these screens, so their end screens carry no summary line. Tests that need
// one call endRun first.
MenuScreens screensWithoutText() {
    return measuredScreens();
}

// Picks a line by its index and checks its text as well, so a reordered layout fails by name and
// not only by odd coordinates. The checks are EXPECT_ macros because ASSERT_ macros return without
// a value and do not compile in a function that returns one.
PenCase fromScreen(const ScreenLayout& layout, std::size_t index, const char* expectedText, float x, float y,
                   float scale) {
    EXPECT_LT(index, layout.count);
    const ScreenLine& line = layout.lines[index];
    EXPECT_STREQ(line.text, expectedText);
    return {expectedText, line.x, line.y, line.scale, x, y, scale};
}

// The std::string in the middle makes both plus signs join text; two plain character pointers
// could not be added. The label in front tells apart HUD lines whose text alone says little.
PenCase fromHud(const HudLine& line, const char* what, float x, float y, float scale) {
    return {what + std::string(" ") + line.text, line.x, line.y, line.scale, x, y, scale};
}

// The expected numbers are whole pixels because uiScale is exactly 1 at 2600 by 1600. Changing the
// window size here would mean working out every row again.
std::vector<PenCase> pensAt2600x1600() {
    const MenuScreens screens = screensWithoutText();
    const ScreenLayout title = screens.titleScreenLayout(2600.0f, 1600.0f);
    const ScreenLayout won = screens.wonScreenLayout(2600.0f, 1600.0f);
    const ScreenLayout lost = screens.lostScreenLayout(2600.0f, 1600.0f);
    SessionState session;
    session.keyCount = 1;
    const FaceMetrics& metrics = screenFonts().standard;
    const UiSize ui = hudUiSize(2600, 1600, defaultTextScale, metrics);
    // The prompt comes from a session of its own, so the near flag does not reach the session
    // behind the time and key lines. Calling the lambda at once lets prompts stay const.
    const PromptLines prompts = [&] {
        SessionState nearKey;
        nearKey.nearKey1 = true;
        return promptLines(nearKey, ui, metrics);
    }();
    // The prompt is centred: half its drawn width left of the middle.
    const float promptWidth = measureText(screenFonts().standard, keyPrompt, 0, 0, 0.7f).width;
    // The expected corners make a box 300 wide and 200 high, from 2280 to 2580 and from 1380 to
    // 1580, which leaves 20 pixels to the right and top edges.
    const MinimapRect map = minimapRect(2600, 1600);
    // The two map rows give 1.0 as both the actual and the expected scale, since a map has no text
    // scale, so only their x and y are really tested.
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
        fromHud(timeLeftLine(session, ui, metrics), "time", 1274, 1565, 0.7f),
        fromHud(keyCounterLine(session, ui, metrics), "keys", 25, 1565, 0.7f),
        fromHud(frameRateLine(60.0f, ui, metrics), "frame rate", 25, 25, 0.5f),
        {"prompt", prompts.x[0], prompts.y, prompts.scale, 1300 - promptWidth / 2, 800, 0.7f},
        {"map bottom-left", map.bottomLeft.x, map.bottomLeft.y, 1.0f, 2280, 1380, 1.0f},
        {"map top-right", map.topRight.x, map.topRight.y, 1.0f, 2580, 1580, 1.0f},
    };
}

// GoogleTest calls pensAt2600x1600 while it registers the tests, before a test body runs. A failed
// check in fromScreen is therefore reported outside the test of the line it concerns.
INSTANTIATE_TEST_SUITE_P(EveryLine, PenAt2600x1600, testing::ValuesIn(pensAt2600x1600()));

TEST(ScreenLayoutTest, ScreensDrawWithTheirOwnTextObjects) {
    const MenuScreens screens = screensWithoutText();
    const ScreenLayout title = screens.titleScreenLayout(1000.0f, 700.0f);
    ASSERT_EQ(title.count, 6u); // with the goal and keys lines
    EXPECT_EQ(title.lines[0].face, ScreenFace::Title);
    EXPECT_EQ(title.lines[1].face, ScreenFace::Title);
    EXPECT_EQ(title.lines[2].face, ScreenFace::Start);
    EXPECT_EQ(title.lines[3].face, ScreenFace::Quit);
    // The braced list holds both layouts until the loop ends, so the reference stays valid in the
    // body.
    for (const ScreenLayout& end :
         {screens.wonScreenLayout(1000.0f, 700.0f), screens.lostScreenLayout(1000.0f, 700.0f)}) {
        ASSERT_EQ(end.count, 4u); // no run has ended yet: no summary
        EXPECT_EQ(end.lines[0].face, ScreenFace::Title);
        EXPECT_EQ(end.lines[1].face, ScreenFace::Title);
        EXPECT_EQ(end.lines[2].face, ScreenFace::Menu);
        EXPECT_EQ(end.lines[3].face, ScreenFace::Start); // Retry
    }
}

// Every element a screen or the playing view shows, as the boxes its text (or the map) covers, and
// the height its capitals are drawn at (none for the map).
struct Element {
    std::string what;
    TextBox box;
    // Infinity is at least as large as every minimum, so an element that leaves this out passes
    // the letter height check without a special case.
    float cap = std::numeric_limits<float>::infinity();
};

// Only the Title face is measured with the title font. Start, Quit and Menu lines share the
// standard one, so at equal scale they have equal capitals.
float capOf(ScreenFace face, float scale) {
    return capHeight(face == ScreenFace::Title ? screenFonts().title : screenFonts().standard) * scale;
}

// Takes the box stored in each line and does not measure it again; EachButtonIsTheTextDrawnForIt
// checks that the stored box matches the text. Only the first count entries of the layout are
// read.
std::vector<Element> screenElements(const ScreenLayout& layout) {
    std::vector<Element> elements;
    for (std::size_t i = 0; i < layout.count; ++i) {
        const ScreenLine& line = layout.lines[i];
        elements.push_back({line.text, line.box, capOf(line.face, line.scale)});
    }
    return elements;
}

// A run that has ended, so the end screens carry their summary (and the won screen its caption).
void endRun(MenuScreens& screens, GameState ending, float textScale = defaultTextScale) {
    SessionState session;
    session.gameState = ending;
    session.elapsedTime = 599.0f; // the widest time
    // The summary shows this count, here as "keys found 1 of 2".
    session.keyCount = 1;
    screens.noteRun(session);
    // Captions are switched on here, so a test that wants them off has to call setTextOptions
    // again after endRun.
    screens.setTextOptions(textScale, true);
}

// Gathers what can be on screen during play, each part with its longest content, so that a layout
// without overlaps here leaves room for shorter texts too. The boxes are measured from the pen
// positions and scales that the layout functions return.
std::vector<Element> playingElements(int width, int height, float textScale = defaultTextScale) {
    const FaceMetrics& metrics = screenFonts().standard;
    const float cap = capHeight(metrics);
    // The HUD lines, prompts, hint and messages all take their size from this one value, so the
    // player's text scale reaches each of them the same way.
    const UiSize ui = hudUiSize(width, height, textScale, metrics);
    SessionState session;
    session.elapsedTime = 0.0f; // "Time:180", the widest time, and the hint in full
    session.keyCount = 2;
    // Being near the door gives the escape prompt only with both keys taken. The flags for being
    // near a key stay unset, so promptLines returns a single prompt.
    session.nearDoor = session.key1Collected = session.key2Collected = true; // the longest prompt
    std::vector<Element> elements;
    // A rate of 1000 gives the frame rate line four digits, wider than the usual two or three.
    for (const HudLine& line : {timeLeftLine(session, ui, metrics), keyCounterLine(session, ui, metrics),
                                frameRateLine(1000.0f, ui, metrics)}) {
        elements.push_back(
            {line.text, measureText(metrics, line.text, line.x, line.y, line.scale), cap * line.scale});
    }
    // The longest prompt, and the banner of the title screen's demo.
    for (const PromptLines& lines : {promptLines(session, ui, metrics), attractBannerLine(ui, metrics)}) {
        // Reading only the first text is enough for the prompt, as the session above produces just
        // one.
        elements.push_back({lines.texts[0],
                            measureText(metrics, lines.texts[0], lines.x[0], lines.y, lines.scale),
                            cap * lines.scale});
    }
    // The hint and a full column of the longest messages.
    RunMessages messages;
    WorldEvents knock;
    knock.doorKnock = true;
    // The messages are noted for a session without keys, apart from the one above that has both,
    // so the knock is met by a player who cannot open the door yet.
    SessionState noKeys;
    messages.notePlayingFrame(noKeys, knock, 0.0f, true);
    messages.notePlayingFrame(noKeys, WorldEvents{}, 0.0f, true);
    for (const TextLines& lines : {hintLines(session, ui, metrics), messageLines(messages, ui, metrics)}) {
        for (std::size_t i = 0; i < lines.count; ++i) {
            elements.push_back({lines.texts[i],
                                measureText(metrics, lines.texts[i], lines.x[i], lines.y[i], lines.scale),
                                cap * lines.scale});
        }
    }
    const MinimapRect map = minimapRect(width, height);
    // A TextBox is a corner with a width and a height, so the map's two corners are subtracted.
    // The cap is left out and stays infinite.
    elements.push_back({"minimap",
                        {map.bottomLeft.x, map.bottomLeft.y, map.topRight.x - map.bottomLeft.x,
                         map.topRight.y - map.bottomLeft.y}});
    return elements;
}

// One window size, the player's text scale, and the letter height to be reached there.
// ScreenProportions reads the same cases but does not use minCap.
struct WindowCase {
    int width;
    int height;
    float textScale;
    // The smallest cap height every text must reach: the floor where the layout fits with it.
    float minCap;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " text_scale " << c.textScale;
}

class LayoutAtWindowSize : public testing::TestWithParam<WindowCase> {};

// Lays out five views for one window and checks every element for letter height, a box of some
// width, and a place inside the window. Elements are compared only within their own view, since
// two views are never on screen together.
TEST_P(LayoutAtWindowSize, TextReadsAndNothingOverlapsOrLeavesTheWindow) {
    const WindowCase c = GetParam();
    const int width = c.width;
    const int height = c.height;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Each object remembers the run noted on it, so the three endings need three objects. The
    // title one also serves the paused view.
    MenuScreens title = measuredScreens(), won = measuredScreens(), lost = measuredScreens();
    endRun(title, GameState::Title, c.textScale);
    endRun(won, GameState::Won, c.textScale);
    endRun(lost, GameState::Lost, c.textScale);
    const std::pair<const char*, std::vector<Element>> views[] = {
        {"title", screenElements(title.layoutFor(GameState::Title, w, h))},
        {"won", screenElements(won.layoutFor(GameState::Won, w, h))},
        {"lost", screenElements(lost.layoutFor(GameState::Lost, w, h))},
        {"paused", screenElements(title.layoutFor(GameState::Paused, w, h))},
        {"playing", playingElements(width, height, c.textScale)},
    };
    for (const auto& [view, elements] : views) {
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const TextBox& box = elements[i].box;
            // A minCap of 0, as for 240 by 150, lets letters of whatever size pass, while the
            // overlap and window checks still hold in full.
            EXPECT_GE(elements[i].cap, c.minCap) << view << ": " << elements[i].what;
            EXPECT_GT(box.width, 0.0f) << view << ": " << elements[i].what;
            EXPECT_TRUE(insideWindow(box, w, h))
                << view << ": " << elements[i].what << " at " << box.x << ", " << box.y << " to "
                << box.right() << ", " << box.top();
            // Starting at i + 1 compares each pair once and keeps an element from being compared
            // with itself. Three elements give the pairs 0-1, 0-2 and 1-2.
            for (std::size_t j = i + 1; j < elements.size(); ++j) {
                EXPECT_FALSE(overlaps(box, elements[j].box))
                    << view << ": " << elements[i].what << " and " << elements[j].what;
            }
        }
    }
}

// Window sizes from the default down to the smallest, odd ones among them.
const WindowCase windowCases[] = {{2600, 1600, 1.0f, 15.0f},
                                  {1920, 1080, 1.0f, 14.0f},
                                  {1280, 720, 1.0f, 14.0f},
                                  {1000, 600, 1.0f, 14.0f},
                                  {960, 540, 1.0f, 14.0f},
                                  {800, 450, 1.0f, 14.0f},
                                  {731, 450, 1.0f, 14.0f},
                                  {800, 500, 1.0f, 14.0f},
                                  {1600, 500, 1.0f, 14.0f},
                                  {640, 480, 1.0f, 14.0f},
                                  {2600, 400, 1.0f, 14.0f},
                                  // Too narrow or too small for the title's lines at 14: the floor gives way,
                                  // in steps, only as far as it must.
                                  {400, 1000, 1.0f, 10.5f},
                                  {333, 251, 1.0f, 8.75f},
                                  {320, 200, 1.0f, 8.75f},
                                  {240, 150, 1.0f, 0.0f},
                                  // The player's size: bigger where there is room, the floor raised with it;
                                  // smaller never below the floor.
                                  {2600, 1600, 2.0f, 30.0f},
                                  {1280, 720, 2.0f, 20.0f},
                                  {1280, 720, 0.75f, 14.0f},
                                  {333, 251, 2.0f, 8.75f}};

// The same array feeds ScreenProportions, so a size added to it is tested by both suites and has
// to satisfy both.
INSTANTIATE_TEST_SUITE_P(WindowSizes, LayoutAtWindowSize, testing::ValuesIn(windowCases));

// Headings never read smaller than the body text, and buttons stand a line of body text apart, so a
// quick second click or a shaky hand lands on the button meant. At every window size, odd ones too.
class ScreenProportions : public testing::TestWithParam<WindowCase> {};

// Measures the reach of a lowercase x above the baseline. Two fonts with equal capitals can differ
// in their small letters, so capital height alone would not show that a heading reads as large as
// the body text.
float smallLetters(ScreenFace face, float scale) {
    const FaceMetrics& metrics = face == ScreenFace::Title ? screenFonts().title : screenFonts().standard;
    return metrics.glyphs['x'].top * scale;
}

// Works on one screen at a time. It takes that screen's body text size from its own layout, then
// holds the headings against it as a minimum size and the buttons as a minimum distance.
TEST_P(ScreenProportions, HeadingsAtLeastBodySizeAndButtonsALineApart) {
    const WindowCase c = GetParam();
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    // The screens are built anew for each state, so the run noted for one state does not carry
    // over to the next.
    for (const GameState state : {GameState::Title, GameState::Won, GameState::Lost, GameState::Paused}) {
        MenuScreens screens = measuredScreens();
        endRun(screens, state, c.textScale);
        const ScreenLayout layout = screens.layoutFor(state, w, h);
        SCOPED_TRACE(std::string(layout.lines[0].text));
        // The body text as this screen draws it (the title's goal line is drawn at exactly this size).
        const FaceMetrics& standard = screenFonts().standard;
        // The scale comes from layout.ui and not from uiScale, because a layout may enlarge text
        // to keep it readable or to follow the player's text scale.
        const float bodyScale = layout.ui.textSize(bodyTextScale, capHeight(standard));
        const float bodyLine = measureText(standard, titleGoalLine, 0.0f, 0.0f, bodyScale).height;
        // The pointers refer to lines inside layout, which lives until the end of this pass, so
        // they must not be kept beyond it.
        std::vector<const ScreenLine*> buttons;
        for (std::size_t i = 0; i < layout.count; ++i) {
            const ScreenLine& line = layout.lines[i];
            if (line.face == ScreenFace::Title) {
                // Capitals and small letters are both checked, with a thousandth of a pixel
                // allowed for float rounding where heading and body are the same size.
                EXPECT_GE(capOf(line.face, line.scale), capOf(ScreenFace::Start, bodyScale) - 1e-3f)
                    << line.text;
                EXPECT_GE(smallLetters(line.face, line.scale),
                          smallLetters(ScreenFace::Start, bodyScale) - 1e-3f)
                    << line.text;
            }
            // Lines with the action None are plain text; the others can be clicked.
            if (line.action != ScreenAction::None) {
                buttons.push_back(&line);
            }
        }
        // With fewer than two buttons the loops below would compare nothing and the test would
        // pass without checking a distance.
        ASSERT_GE(buttons.size(), 2u);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const TextBox& a = buttons[i]->box;
                const TextBox& b = buttons[j]->box;
                // Whichever button is higher, one of the two differences is the space between them
                // and the other is negative. Boxes from 190 to 220 and from 120 to 150 give 40 and
                // -100, so the gap is 40. Boxes that share some height give two negative numbers
                // and fail.
                const float gap = std::max(a.y - b.top(), b.y - a.top());
                EXPECT_GE(gap, bodyLine - 1e-3f) << buttons[i]->text << " and " << buttons[j]->text;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreenProportions, testing::ValuesIn(windowCases));

// The title's keys line says what Escape does, and reads whole at every size: in two lines where one
// would make the text smaller.
TEST(ScreenLayoutTest, TheTitlesKeysLineSaysEscapeQuitsAndReadsWholeAtEverySize) {
    const MenuScreens screens = measuredScreens();
    for (const auto& [w, h] :
         {std::make_pair(2600.0f, 1600.0f), std::make_pair(1280.0f, 720.0f), std::make_pair(731.0f, 450.0f),
          std::make_pair(333.0f, 251.0f), std::make_pair(320.0f, 200.0f), std::make_pair(400.0f, 1000.0f)}) {
        const ScreenLayout layout = screens.titleScreenLayout(w, h);
        std::string keys;
        // The keys text starts at index 5, after two headings, two buttons and the goal line.
        // Where it is split in two, the separator " - " is put back between the parts, so the
        // joined text must equal titleKeysLine.
        for (std::size_t i = 5; i < layout.count; ++i) {
            keys += (keys.empty() ? "" : " - ") + std::string(layout.lines[i].text);
        }
        EXPECT_EQ(keys, titleKeysLine) << w << "x" << h;
        EXPECT_NE(keys.find("Escape quits"), std::string::npos);
    }
    EXPECT_EQ(screens.titleScreenLayout(2600.0f, 1600.0f).count, 6u) << "one line where it fits";
    EXPECT_EQ(screens.titleScreenLayout(320.0f, 200.0f).count, 7u) << "two where one would not read";
}

TEST(ScreenLayoutTest, OneScaleSizesEverythingDownToTheFloorAndIsOneAtTheDefaultWindow) {
    // The scale is the smaller of width over 2600 and height over 1600. For 1300 by 1600 these are
    // 0.5 and 1, and for 2600 by 400 they are 1 and 0.25.
    EXPECT_FLOAT_EQ(uiScale(2600.0f, 1600.0f), 1.0f);
    EXPECT_FLOAT_EQ(uiScale(1300.0f, 1600.0f), 0.5f); // the narrower side decides
    EXPECT_FLOAT_EQ(uiScale(2600.0f, 400.0f), 0.25f);
    const MenuScreens screens = screensWithoutText();
    const ScreenLayout full = screens.titleScreenLayout(2600.0f, 1600.0f);
    const ScreenLayout half = screens.titleScreenLayout(1300.0f, 800.0f);
    int halved = 0;
    for (std::size_t i = 0; i < full.count; ++i) {
        // Lines are paired by index, so both layouts must list the same lines in the same order.
        const ScreenLine& line = half.lines[i];
        // A line whose halved capitals still reach minCapHeight must be halved exactly. One that
        // would fall below it must stop at that height, and its position is then left unchecked.
        if (capOf(line.face, full.lines[i].scale * 0.5f) >= minCapHeight) {
            // Big enough halved: exactly the default layout at half the size.
            EXPECT_FLOAT_EQ(line.scale, full.lines[i].scale * 0.5f) << line.text;
            EXPECT_FLOAT_EQ(line.x, full.lines[i].x * 0.5f) << line.text;
            if (line.action == ScreenAction::Start) {
                // Only lifted as far as it must to stand a line of the floor-sized body text above Quit.
                const ScreenLine* quit = findButton(half, ScreenAction::Quit);
                ASSERT_NE(quit, nullptr);
                const float body = half.ui.textSize(bodyTextScale, capHeight(screenFonts().standard));
                const float bodyLine = measureText(screenFonts().standard, titleGoalLine, 0, 0, body).height;
                const float halvedY = full.lines[i].y * 0.5f;
                // The box moves with the pen, so taking the lift off its bottom edge gives the
                // place where the button would stand if it had only been halved.
                const float bottomHalved = line.box.y - (line.y - halvedY);
                // The lift is what is missing to a full body line above Quit, and never negative.
                // With Quit's top at 75, a body line of 16 and a halved bottom of 88, the button
                // needs 91 and rises by 3; with a halved bottom of 92 it stays.
                EXPECT_FLOAT_EQ(line.y, halvedY + std::max(0.0f, quit->box.top() + bodyLine - bottomHalved));
            } else {
                EXPECT_FLOAT_EQ(line.y, full.lines[i].y * 0.5f) << line.text;
            }
            ++halved;
        } else {
            EXPECT_FLOAT_EQ(capOf(line.face, line.scale), minCapHeight) << line.text << " stops at the floor";
        }
    }
    // Counting the lines shows that both branches were taken: four are halved, and the goal and
    // keys lines stop at the floor.
    EXPECT_EQ(halved, 4) << "the headings and the buttons";
    // The point is the far corner of the map before scaling, and its last component of 1 makes the
    // matrix's shift apply. It must land 10 pixels from the right and top edges, half the margin
    // of the default window.
    const glm::vec4 corner =
        minimapModelMatrix(1300, 800) * glm::vec4(minimapWidth, minimapHeight, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(corner.x, 1290.0f);
    EXPECT_FLOAT_EQ(corner.y, 790.0f);
}

TEST(ScreenLayoutTest, EachButtonIsTheTextDrawnForIt) {
    const MenuScreens screens = screensWithoutText();
    for (GameState state : {GameState::Title, GameState::Won, GameState::Lost, GameState::Paused}) {
        const ScreenLayout layout = screens.layoutFor(state, 1280.0f, 720.0f);
        for (std::size_t i = 0; i < layout.count; ++i) {
            const ScreenLine& line = layout.lines[i];
            const FaceMetrics& metrics =
                line.face == ScreenFace::Title ? screenFonts().title : screenFonts().standard;
            // Hit tests use the stored box while the player sees the text, so measuring again from
            // pen, font and scale catches a line that was moved or resized without its box.
            const TextBox drawn = measureText(metrics, line.text, line.x, line.y, line.scale);
            EXPECT_FLOAT_EQ(line.box.x, drawn.x) << line.text;
            EXPECT_FLOAT_EQ(line.box.y, drawn.y) << line.text;
            EXPECT_FLOAT_EQ(line.box.width, drawn.width) << line.text;
            EXPECT_FLOAT_EQ(line.box.height, drawn.height) << line.text;
        }
    }
}

TEST(TextBoxTest, SpansThePenAdvanceAndTheGlyphsReach) {
    FaceMetrics metrics;
    // The three numbers are the pen advance, the reach above the baseline and the reach below it,
    // all before scaling.
    metrics.glyphs['a'] = {10.0f, 20.0f, 0.0f};
    metrics.glyphs['g'] = {12.0f, 15.0f, 6.0f};
    const TextBox box = measureText(metrics, "ag", 100.0f, 50.0f, 0.5f);
    EXPECT_FLOAT_EQ(box.x, 100.0f);
    // The advances add up to 22 and the scale halves them. Likewise the bottom is 50 - 6 * 0.5 =
    // 47 and the top is 50 + 20 * 0.5 = 60, from the lowest and the highest glyph.
    EXPECT_FLOAT_EQ(box.width, 11.0f);
    EXPECT_FLOAT_EQ(box.y, 47.0f); // the tail of the g
    EXPECT_FLOAT_EQ(box.top(), 60.0f);
    // The second box starts one pixel inside the right and top edges, at 111 and 60. The next
    // check moves it to exactly 111, where the boxes only touch.
    EXPECT_TRUE(overlaps(box, {110.0f, 59.0f, 5.0f, 5.0f}));
    EXPECT_FALSE(overlaps(box, {111.0f, 50.0f, 5.0f, 5.0f})) << "touching edges do not overlap";
    // The box ends at 111, one pixel past a window 110 wide.
    EXPECT_FALSE(insideWindow(box, 110.0f, 100.0f));
}

TEST(HudLayoutTest, OddWidthPutsThePromptPenAtTheTruncatedHalf) {
    SessionState session;
    session.nearDoor = session.key1Collected = session.key2Collected = true;
    const FaceMetrics& metrics = screenFonts().standard;
    // An odd width and height show the integer division: 2601 / 2 gives 1300 and 1601 / 2 gives
    // 800. The text width is then measured at the scale the prompt was laid out with, and half of
    // it is taken off.
    const PromptLines prompts = promptLines(session, hudUiSize(2601, 1601, 1.0f, metrics), metrics);
    const float half = measureText(screenFonts().standard, escapePrompt, 0, 0, prompts.scale).width / 2;
    EXPECT_FLOAT_EQ(prompts.x[0], 1300.0f - half);
    EXPECT_FLOAT_EQ(prompts.y, 800.0f);
    // The time line is halved in floating point, so it keeps the half pixel.
    EXPECT_FLOAT_EQ(timeLeftLine(session, hudUiSize(2601, 1600, 1.0f, metrics), metrics).x, 1274.5f);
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
        // Cutting towards zero matters for the last case, where -0.24 seconds are left: it reads
        // 0, while rounding down would show -1.
        EXPECT_EQ(timeLeftText(session), c.expected) << "elapsed " << c.elapsedTime;
    }
}

TEST(HudLayoutTest, KeyCounterAndFrameRateTexts) {
    SessionState session;
    session.keyCount = 1;
    EXPECT_EQ(keyCounterText(session), "1/2");
    EXPECT_EQ(frameRateText(0.0f), "FPS: 0");
    // The rate is cut and not rounded, so 59.9 shows as 59.
    EXPECT_EQ(frameRateText(59.9f), "FPS: 59");
}

// Converting an infinite, NaN or too large floating-point value to int is undefined in C++, so
// such values need a fixed result before the cast. Infinity gives the largest int, NaN gives 0,
// and -1e300 gives the smallest int.
TEST(HudLayoutTest, FrameRateOfAZeroFrameTimeStaysDefined) {
    const float infinite = std::numeric_limits<float>::infinity();
    EXPECT_EQ(frameRateText(infinite), "FPS: " + std::to_string(std::numeric_limits<int>::max()));
    EXPECT_EQ(frameRateText(std::nanf("")), "FPS: 0");
    EXPECT_EQ(truncateTowardZero(-0.9), 0);
    EXPECT_EQ(truncateTowardZero(-1e300), std::numeric_limits<int>::min());
}

// The rows below fill these fields by position, so the order of the five flags must not change
// without changing each row.
struct PromptCase {
    bool nearDoor, key1, key2, nearKey1, nearKey2;
    std::vector<std::string> expected;
};

TEST(HudLayoutTest, PromptsFollowTheNearFlagsAndTheKeysTaken) {
    const std::string escape = escapePrompt;
    const std::string key = keyPrompt;
    // The rows pair being near something with what has been taken. The last one stands at the door
    // with only key 2, so there is no escape prompt, but key 1 is near and still there, which
    // leaves one key prompt.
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
        const FaceMetrics& metrics = screenFonts().standard;
        const PromptLines prompts = promptLines(session, hudUiSize(100, 100, 1.0f, metrics), metrics);
        // Only the first count entries belong to the result, so the copy stops there and the
        // comparison also checks how many prompts there are.
        std::vector<std::string> texts(prompts.texts.begin(), prompts.texts.begin() + prompts.count);
        EXPECT_EQ(texts, c.expected) << "door " << c.nearDoor << " keys " << c.key1 << c.key2 << " near "
                                     << c.nearKey1 << c.nearKey2;
    }
}

// The cursor is given relative to a button's edges, so the cases stay right when a button moves.
// Exactly one of the last three flags is expected for a hit and none for a miss.
struct ClickCase {
    const char* what;
    GameState state;
    ScreenAction button; // whose box the cursor is placed against
    double dx;           // from the box's left edge (negative: left of it; "right" adds the width)
    double dy;           // from the box's bottom edge
    bool fromRight, fromTop;
    bool start, quit, back;
};

TEST(ClickTest, HitTestsPerScreen) {
    const ClickCase cases[] = {
        {"start's bottom-left corner", GameState::Title, ScreenAction::Start, 0, 0, false, false, true, false,
         false},
        {"start's top-right corner", GameState::Title, ScreenAction::Start, 0, 0, true, true, true, false,
         false},
        {"just right of start", GameState::Title, ScreenAction::Start, 0.01, 1, true, false, false, false,
         false},
        {"just above start", GameState::Title, ScreenAction::Start, 1, 0.01, false, true, false, false,
         false},
        {"quit", GameState::Title, ScreenAction::Quit, 5, 5, false, false, false, true, false},
        {"just below quit", GameState::Title, ScreenAction::Quit, 5, -0.01, false, false, false, false,
         false},
        {"won menu", GameState::Won, ScreenAction::Back, 5, 5, false, false, false, false, true},
        {"lost menu's top edge", GameState::Lost, ScreenAction::Back, 5, 0, false, true, false, false, true},
        {"resume", GameState::Paused, ScreenAction::Start, 5, 5, false, false, true, false, false},
        {"retry after a loss", GameState::Lost, ScreenAction::Start, 5, 5, false, false, true, false, false},
        {"retry after a win", GameState::Won, ScreenAction::Start, 5, 5, false, false, true, false, false},
        {"paused menu", GameState::Paused, ScreenAction::Back, 5, 5, false, false, false, false, true},
    };
    const MenuScreens screens = screensWithoutText();
    for (const ClickCase& c : cases) {
        const ScreenLayout layout = screens.layoutFor(c.state, 2600.0f, 1600.0f);
        const ScreenLine* button = findButton(layout, c.button);
        ASSERT_NE(button, nullptr) << c.what;
        // With fromRight or fromTop the offset counts from the far edge. An offset of 0 lands
        // exactly on that edge and must hit, while 0.01 beyond it must miss. The edge is summed as
        // a float before it is widened, as the hit test does.
        const double x = (c.fromRight ? static_cast<double>(button->box.right()) : button->box.x) + c.dx;
        const double y = (c.fromTop ? static_cast<double>(button->box.top()) : button->box.y) + c.dy;
        // A new InputState for each case means a flag can only come from this click.
        InputState input;
        applyScreenClick(screens, c.state, x, y, 2600.0f, 1600.0f, input);
        EXPECT_EQ(input.startClicked, c.start) << c.what;
        EXPECT_EQ(input.quitClicked, c.quit) << c.what;
        EXPECT_EQ(input.backClicked, c.back) << c.what;
    }
    // Outside the screens with buttons nothing is hit.
    for (GameState state : {GameState::Playing, GameState::Quit}) {
        InputState input;
        // The point lies 90 right of and 10 above the pen of the title's Start Game, so a hit test
        // that ignored the state could report a press here.
        applyScreenClick(screens, state, 1300, 200, 2600.0f, 1600.0f, input);
        EXPECT_FALSE(input.startClicked || input.quitClicked || input.backClicked);
    }
}

TEST(ScreenLayoutTest, EndScreensSumUpTheRunAndOfferRetryAboveMenu) {
    for (const GameState ending : {GameState::Won, GameState::Lost})
        for (const bool captions : {true, false}) {
            SCOPED_TRACE(std::string(ending == GameState::Won ? "won" : "lost") +
                         (captions ? ", captions" : ""));
            MenuScreens screens = measuredScreens();
            endRun(screens, ending);
            // This has to follow endRun, which switches captions on; the other way round the cases
            // without captions would still show them.
            screens.setTextOptions(defaultTextScale, captions);
            const ScreenLayout layout = screens.layoutFor(ending, 2600.0f, 1600.0f);
            const ScreenLine* menu = findButton(layout, ScreenAction::Back);
            const ScreenLine* retry = findButton(layout, ScreenAction::Start);
            // Both pointers are read below, so the test stops here if either button is absent.
            ASSERT_TRUE(menu && retry);
            EXPECT_STREQ(retry->text, "Retry");
            EXPECT_FLOAT_EQ(menu->x, 1210.0f) << "Menu stays where it is";
            EXPECT_FLOAT_EQ(menu->y, 120.0f);
            EXPECT_FLOAT_EQ(retry->x, 1210.0f);
            EXPECT_FLOAT_EQ(retry->y, 190.0f);
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < layout.count; ++i) {
                texts.emplace_back(layout.lines[i].text);
            }
            // A win shows the elapsed 599 seconds as 9:59.0. A loss shows the time limit of 180
            // seconds as 3:00.0, even though the noted run lasted longer.
            const std::string summary = ending == GameState::Won ? "Time taken 9:59.0 - keys found 1 of 2"
                                                                 : "Time out (3:00.0) - keys found 1 of 2";
            EXPECT_NE(std::find(texts.begin(), texts.end(), summary), texts.end());
            // The texts were copied into strings, so the search compares their letters and not
            // their addresses. The caption may appear only after a win with captions on.
            const bool caption = std::find(texts.begin(), texts.end(), doorOpenCaption) != texts.end();
            EXPECT_EQ(caption, captions && ending == GameState::Won);
        }
}

TEST(ScreenLayoutTest, TheButtonUnderThePointerIsTheOneHighlighted) {
    const MenuScreens screens = screensWithoutText();
    for (const auto& [w, h] : {std::make_pair(2600.0f, 1600.0f), std::make_pair(800.0f, 450.0f)}) {
        const ScreenLayout layout = screens.titleScreenLayout(w, h);
        for (const ScreenAction action : {ScreenAction::Start, ScreenAction::Quit}) {
            const ScreenLine* button = findButton(layout, action);
            ASSERT_NE(button, nullptr);
            const double x = button->box.x + button->box.width / 2;
            const double y = button->box.y + button->box.height / 2;
            // Comparing pointers asks for the very line inside this layout, not just one with the
            // same text, so hoveredButton must be given the same layout that findButton searched.
            EXPECT_EQ(screens.hoveredButton(layout, x, y), button);
        }
        const ScreenLine* heading = &layout.lines[0];
        // One pixel inside the heading's box is surely on its text, so a null result comes from
        // the line having no action and not from a missed position.
        EXPECT_EQ(screens.hoveredButton(layout, heading->box.x + 1, heading->box.y + 1), nullptr)
            << "a heading is no button";
        EXPECT_EQ(screens.hoveredButton(layout, -1.0, -1.0), nullptr) << "the pointer outside the window";
    }
}

TEST(ClickTest, FarEdgesAreSummedInFloatBeforeWidening) {
    // 0.1f + 0.2f in float is 0.3f exactly (0.300000011920929); in double the sum differs, so a cursor
    // at the float sum counts as on the edge only when the edge is summed as a float.
    const double floatEdge = static_cast<double>(0.1f + 0.2f);
    // The button starts at 0.1f and is 0.2f high. Summed in double its top would be about
    // 0.3000000045, below the float sum of about 0.3000000119, and a cursor at the float edge
    // would miss.
    EXPECT_TRUE(insideButton(0.2, floatEdge, 0.0f, 0.1f, 1.0f, 0.2f));
    // The next double above the edge must miss, which shows that the edge itself is the last
    // position that counts as inside.
    EXPECT_FALSE(insideButton(0.2, std::nextafter(floatEdge, 1.0), 0.0f, 0.1f, 1.0f, 0.2f));
}

} // namespace
