// Where the Options screen, its button and the title's best escapes land, on the one layout of the
// screens: text keeps the readable floor (raised with a bigger text size) at every window size, rows
// scroll instead of shrinking, and nothing runs into the screens' own lines. No window needed.
#include "app/options_screen.h"
#include "render/options_view.h"
#include "support/screen_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One window size in pixels, with the text size setting to lay the screens out at. Both tests run
// once for each of these.
struct Case {
    int width;
    int height;
    float textScale;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failure then names its case as "1280x720 text_scale 2" instead of dumping bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " text_scale " << c.textScale;
}

class OptionsLayoutAt : public testing::TestWithParam<Case> {};

// The least capital height to expect at a text size. A size below 1 does not lower it: 0.75 still
// asks for minCapHeight, while 2.0 asks for twice that.
float floorFor(float textScale) {
    return minCapHeight * std::max(1.0f, textScale);
}

TEST_P(OptionsLayoutAt, RowsKeepTheFloorScrollToTheChosenAndNothingOverlaps) {
    const Case c = GetParam();
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const FaceMetrics& metrics = screenFonts().standard;
    const float cap = capHeight(metrics);
    OptionsScreen screen;
    GameSettings values;
    values.window.width = c.width;
    values.window.height = c.height;
    screen.open(values);
    // The first, a middle and the last row, so both ends of the scrolling are tried.
    for (std::size_t chosen : {std::size_t{0}, OptionsScreen::rowCount / 2, OptionsScreen::rowCount - 1}) {
        const OptionsLayout layout = optionsLayout(metrics, w, h, c.textScale, &screen.rowText(0),
                                                   OptionsScreen::rowCount, chosen, "");
        const TextRows& rows = layout.rows;
        // Stops the test here, because the last row's baseline further down is worked out from
        // visible - 1, which means nothing without a row.
        ASSERT_GE(rows.visible, 1u);
        // The rows shown are first up to, but not including, first + visible: with first 5 and
        // visible 6, rows 5 to 10.
        EXPECT_GE(chosen, rows.first) << chosen;
        EXPECT_LT(chosen, rows.first + rows.visible) << "the chosen row shows";
        // The floor holds whole; a text size above 1 may give way to fit the window's width.
        EXPECT_GE(cap * rows.scale, minCapHeight - 0.01f);
        EXPECT_GE(cap * layout.heading.scale, minCapHeight - 0.01f);
        // From this width on the bigger text must be given in full, so 1280 x 720 at 2.0 owes
        // twice the floor. The 640 x 400 case at 1.5 owes only the plain one.
        if (c.width >= 1280) {
            EXPECT_GE(cap * rows.scale, floorFor(c.textScale) - 0.01f) << "room for the size asked for";
        }
        // The heading takes index 0, so a failure reported for box 3 is about the third visible
        // row.
        std::vector<TextBox> boxes{layout.heading.box};
        for (std::size_t i = 0; i < rows.visible; ++i) {
            boxes.push_back(textRowBox(metrics, rows, i, screen.rowText(rows.first + i)));
            // A click on the row's text chooses that row.
            const TextBox& box = boxes.back();
            // The answer counts from the top of the whole list, not from the first visible row,
            // hence first + i.
            EXPECT_EQ(textRowAt(rows, OptionsScreen::rowCount, box.x + 1.0, box.y + box.height * 0.5, w),
                      rows.first + i);
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_GE(boxes[i].y, 0.0f) << i;
            EXPECT_LE(boxes[i].top(), h) << i;
            { EXPECT_TRUE(insideWindow(boxes[i], w, h)) << i << " " << boxes[i].right(); }
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(overlaps(boxes[i], boxes[j])) << i << " and " << j;
            }
        }
        // The line under the rows stays under them.
        EXPECT_LT(layout.messageY + cap * rows.scale,
                  rows.topBaseline - static_cast<float>(rows.visible - 1) * rows.rowHeight -
                      rows.rowHeight * 0.25f);
    }
    // The window question and its two buttons, alone on the screen.
    const OptionsLayout confirm =
        optionsLayout(metrics, w, h, c.textScale, &screen.rowText(0), OptionsScreen::rowCount, 0,
                      "Keep this window size? Reverting in 10 s");
    // In failure messages 0 is the heading, 1 the question, 2 Keep and 3 Revert.
    const TextBox asked[] = {confirm.heading.box, confirm.question.box, confirm.keep.box, confirm.revert.box};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(insideWindow(asked[i], w, h)) << i;
        for (std::size_t j = i + 1; j < 4; ++j) {
            EXPECT_FALSE(overlaps(asked[i], asked[j])) << i << " and " << j;
        }
    }
    // Keep stands left of Revert, which matches the Left key that the live window test presses to
    // reach Keep.
    EXPECT_LT(confirm.keep.box.right(), confirm.revert.box.x);
}

TEST_P(OptionsLayoutAt, TheOptionsButtonAndTheBestEscapesClearTheScreensLines) {
    const Case c = GetParam();
    const float w = static_cast<float>(c.width);
    const float h = static_cast<float>(c.height);
    const FaceMetrics& metrics = screenFonts().standard;
    MenuScreens screens = measuredScreens();
    // The screens hold the text size as state, so it is set before layoutFor is asked for lines.
    // The button and the best escapes take it as an argument instead.
    screens.setTextOptions(c.textScale, true);
    const PlacedText button = optionsButton(metrics, w, h, c.textScale, "Options");
    // Unlike the rows, the button owes the raised floor at every width, 640 x 400 at 1.5 included.
    EXPECT_GE(capHeight(metrics) * button.scale, floorFor(c.textScale) - 0.01f);
    EXPECT_TRUE(insideWindow(button.box, w, h));
    const ScreenLayout title = screens.layoutFor(GameState::Title, w, h);
    const std::string best[] = {"Best escapes", "1.  1:23.4   2026-12-14  full",
                                "2.  1:30.0   2026-12-14  fast", "3.  2:59.9   2026-12-14  auto"};
    // Only the title's lines go in here, as the best escapes are checked on that screen alone. The
    // button's box is passed separately.
    std::vector<TextBox> avoid;
    for (std::size_t i = 0; i < title.count; ++i) {
        avoid.push_back(title.lines[i].box);
    }
    const TextRows rows =
        bestEscapeRows(metrics, w, h, c.textScale, best, 4, button.box, avoid.data(), avoid.size());
    // With bigger text fewer rows may fit, and the loop below then checks just those that are
    // visible.
    if (c.textScale <= 1.0f) {
        EXPECT_EQ(rows.visible, 4u) << "room for all of them";
    }
    // The button is held against the lines of both screens, the best escapes against the title's
    // only.
    for (GameState state : {GameState::Title, GameState::Paused}) {
        const ScreenLayout layout = screens.layoutFor(state, w, h);
        for (std::size_t i = 0; i < layout.count; ++i) {
            EXPECT_FALSE(overlaps(button.box, layout.lines[i].box)) << layout.lines[i].text;
            if (state != GameState::Title) {
                continue;
            }
            for (std::size_t r = 0; r < rows.visible; ++r) {
                const TextBox box = textRowBox(metrics, rows, r, best[r]);
                EXPECT_GE(capHeight(metrics) * rows.scale, floorFor(c.textScale) - 0.01f);
                EXPECT_FALSE(overlaps(box, layout.lines[i].box))
                    << best[r] << " and " << layout.lines[i].text;
                EXPECT_FALSE(overlaps(box, button.box)) << best[r];
                EXPECT_TRUE(insideWindow(box, w, h)) << best[r];
            }
        }
    }
}

// 1280 x 720 at 2.0 is the one wide case that asks for more than the plain floor, and 0.75 tries
// the clamp in floorFor.
INSTANTIATE_TEST_SUITE_P(WindowSizes, OptionsLayoutAt,
                         testing::Values(Case{2600, 1600, 1.0f}, Case{1920, 1080, 1.0f},
                                         Case{1280, 720, 1.0f}, Case{960, 540, 1.0f}, Case{800, 450, 1.0f},
                                         Case{640, 400, 1.0f}, Case{640, 360, 1.0f}, Case{1280, 720, 2.0f},
                                         Case{1280, 720, 0.75f}, Case{640, 400, 1.5f}));

} // namespace
