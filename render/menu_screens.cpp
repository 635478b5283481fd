#include "render/menu_screens.h"

#include "render/hud.h"
#include "render/overlay_state.h"
#include "render/text.h"
#include "world/run_time.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <utility>

namespace {

// Button labels start 90 pixels (at scale 1) left of the middle; Start, Resume and Retry sit above
// Quit and Menu.
constexpr float buttonLeftOfMiddle = 90.0f;
constexpr float upperButtonY = 190.0f;
constexpr float lowerButtonY = 120.0f;
// The title's goal and keys lines and the end screens' summary, in the standard face.
constexpr float infoScale = bodyTextScale;
constexpr float goalLineY = 400.0f;
constexpr float keysLineY = 330.0f;
constexpr float summaryBelowTop = 420.0f;

// Above: the line stays clear of the other by the screen's gap; AboveByALine: by a line of body text
// (over buttons, so that a quick second click or a shaky hand lands on the one meant, and the text
// reads apart from them).
enum class Stack { Above, AboveByALine, Below };

// How far a line of words in the face reaches, capitals and ascenders to descenders, at scale 1.
float lineReach(const FaceMetrics& metrics) {
    float top = 0.0f, below = 0.0f;
    for (int c = 0; c < 128; ++c) {
        if (std::isalnum(c) != 0) {
            top = std::max(top, metrics.glyphs[static_cast<std::size_t>(c)].top);
            below = std::max(below, metrics.glyphs[static_cast<std::size_t>(c)].below);
        }
    }
    return top + below;
}

// The height of the face's small letters at scale 1 (the reach of 'x'); the cap height stands in for
// a face without one.
float smallLetterHeight(const FaceMetrics& metrics) {
    const float x = metrics.glyphs['x'].top;
    return x > 0.0f ? x : capHeight(metrics);
}

// The line split at the " - " nearest the middle of `line` (by drawn width), or all of it first.
std::pair<std::string, std::string> splitNearMiddle(const FaceMetrics& metrics, const std::string& line) {
    constexpr std::string_view separator = " - ";
    const float half = measureText(metrics, line, 0.0f, 0.0f, 1.0f).width * 0.5f;
    std::size_t best = std::string::npos;
    float bestDistance = 0.0f;
    for (std::size_t at = line.find(separator); at != std::string::npos; at = line.find(separator, at + 1)) {
        const float distance = std::fabs(
            measureText(metrics, std::string_view(line).substr(0, at), 0.0f, 0.0f, 1.0f).width - half);
        if (best == std::string::npos || distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    if (best == std::string::npos) {
        return {line, ""};
    }
    return {line.substr(0, best), line.substr(best + separator.size())};
}

} // namespace

// One line as designed for this window (the layout scale applied), before the text size is known.
struct MenuScreens::LineDesign {
    const char* text;
    ScreenFace face;
    // Window pixels, UI scale already multiplied in, unlike `scale` below, which is still the
    // plain design value.
    float x;
    float y;
    float scale;
    KeepX keepX;
    KeepY keepY;
    // None marks plain text, which hoveredButton passes over.
    ScreenAction action = ScreenAction::None;
};

// Line `line` is kept clear of line `other`, above or below it.
struct MenuScreens::Stacking {
    // Both are indices into the design list handed to fitted, so they follow that list's order.
    std::size_t line;
    std::size_t other;
    Stack where;
};

void writeRunSummary(const SessionState& session, char* text, std::size_t size) {
    if (size == 0) {
        return;
    }
    text[0] = '\0';
    const bool won = session.gameState == GameState::Won;
    if (!won && session.gameState != GameState::Lost) {
        return;
    }
    // The clock of the run: a lost run ran the whole limit.
    // Under an hour, as the widest summary the end screens are fitted with.
    const float seconds = std::min(won ? session.elapsedTime : session.timeLimit, 3599.9f);
    std::snprintf(text, size,
                  won ? "Time taken %s - keys found %d of 2" : "Time out (%s) - keys found %d of 2",
                  runTimeText(seconds).c_str(), static_cast<int>(std::clamp(session.keyCount, 0, 2)));
}

// The edges count as inside. The cursor must be in the layout's own coordinates, with y growing
// upwards from the window's bottom.
bool insideButton(double cursorX, double cursorY, float x, float y, float width, float height) {
    const float right = x + width;
    const float top = y + height;
    return x <= cursorX && cursorX <= right && y <= cursorY && cursorY <= top;
}

// The first line with the action wins, and null means there is none. The pointer goes into
// `layout`, so it lasts no longer than that object.
const ScreenLine* findButton(const ScreenLayout& layout, ScreenAction action) {
    for (std::size_t i = 0; i < layout.count; ++i) {
        if (layout.lines[i].action == action) {
            return &layout.lines[i];
        }
    }
    return nullptr;
}

MenuScreens::MenuScreens(std::shared_ptr<Text> titleText, std::shared_ptr<Text> startText,
                         std::shared_ptr<Text> menuText, std::shared_ptr<Text> quitText,
                         const FaceMetrics& standard, const FaceMetrics& title)
    : titleText(std::move(titleText)), startText(std::move(startText)), menuText(std::move(menuText)),
      quitText(std::move(quitText)), standardMetrics(standard), titleMetrics(title) {
    setKeysLine(ControlHints().titleKeys);
}

void MenuScreens::setKeysLine(const std::string& line) {
    keysLine = line;
    std::tie(keysFirst, keysSecond) = splitNearMiddle(standardMetrics, line);
}

// Takes effect with the next layout computed, since the text size is worked out anew each time.
void MenuScreens::setTextOptions(float scale, bool captionsOn) {
    textScale = std::clamp(scale, minTextScale, maxTextScale);
    captions = captionsOn;
}

// Other states leave the stored summary alone, so the last finished run's text stays until another
// run ends.
void MenuScreens::noteRun(const SessionState& session) {
    if (session.gameState == GameState::Won || session.gameState == GameState::Lost) {
        writeRunSummary(session, summary.data(), summary.size());
    }
}

// Start, Menu and Quit share the standard metrics, so the Text objects textFor returns for them
// must use that same face, or the boxes would not match the drawn letters.
const FaceMetrics& MenuScreens::metricsFor(ScreenFace face) const {
    return face == ScreenFace::Title ? titleMetrics : standardMetrics;
}

ScreenLayout MenuScreens::fitted(const LineDesign* designs, std::size_t count, const Stacking* stacking,
                                 std::size_t stackCount, float width, float height,
                                 const LineDesign* fitDesigns, std::size_t fitCount) const {
    ScreenLayout layout;
    const auto build = [&](const LineDesign* lines, std::size_t n, const UiSize& ui) {
        layout.count = std::min(n, layout.lines.size());
        std::array<PlacedText, maxScreenLines> placed{};
        // Headings never read smaller than the body text: their capitals and small letters at least
        // as tall as its own (the title face's small letters are short for its capitals).
        const float body = ui.textSize(infoScale, capHeight(standardMetrics));
        UiSize headingUi = ui;
        headingUi.capFloor = std::max({ui.capFloor, capHeight(standardMetrics) * body,
                                       smallLetterHeight(standardMetrics) * body * capHeight(titleMetrics) /
                                           smallLetterHeight(titleMetrics)});
        for (std::size_t i = 0; i < layout.count; ++i) {
            const LineDesign& design = lines[i];
            placed[i] =
                placeText(metricsFor(design.face), design.text, design.x, design.y, design.scale,
                          design.face == ScreenFace::Title ? headingUi : ui, design.keepX, design.keepY);
        }
        const float bodyLine = lineReach(standardMetrics) * body;
        for (std::size_t k = 0; k < stackCount; ++k) {
            const Stacking& s = stacking[k];
            if (s.line >= layout.count || s.other >= layout.count) {
                continue;
            }
            const FaceMetrics& metrics = metricsFor(lines[s.line].face);
            if (s.where == Stack::Above) {
                keepAbove(metrics, lines[s.line].text, placed[s.line], placed[s.other].box, ui);
            } else if (s.where == Stack::AboveByALine) {
                TextBox below = placed[s.other].box;
                below.height += std::max(0.0f, bodyLine - ui.gap());
                keepAbove(metrics, lines[s.line].text, placed[s.line], below, ui);
            } else {
                keepBelow(metrics, lines[s.line].text, placed[s.line], placed[s.other].box, ui);
            }
        }
        for (std::size_t i = 0; i < layout.count; ++i) {
            const LineDesign& design = lines[i];
            layout.lines[i] = {design.text,     design.face,   placed[i].x,  placed[i].y,
                               placed[i].scale, design.action, placed[i].box};
        }
        layout.ui = ui;
    };
    if (fitDesigns == nullptr) {
        fitDesigns = designs;
        fitCount = count;
    }
    const auto fits = [&](const UiSize& candidate) {
        build(fitDesigns, fitCount, candidate);
        std::array<TextBox, maxScreenLines> boxes{};
        for (std::size_t i = 0; i < layout.count; ++i) {
            boxes[i] = layout.lines[i].box;
        }
        return boxesFit(boxes.data(), layout.count, width, height);
    };
    UiSize ui = fitUiSize(width, height, textScale, fits);
    // A big text size gives way in bigger steps; where that leaves the text smaller than the designed
    // size would, the designed size it is.
    if (textScale > defaultTextScale) {
        const UiSize designed = fitUiSize(width, height, defaultTextScale, fits);
        if (designed.capFloor > ui.capFloor) {
            ui = designed;
        }
    }
    build(designs, count, ui);
    return layout;
}

ScreenLayout MenuScreens::titleScreenLayout(float width, float height) const {
    const ScreenLayout oneLine = titleLayout(width, height, false);
    if (keysSecond.empty()) {
        return oneLine;
    }
    // The keys in two lines where one line makes the text give way further.
    const ScreenLayout twoLines = titleLayout(width, height, true);
    const auto larger = [](const UiSize& a, const UiSize& b) {
        return a.capFloor > b.capFloor || (a.capFloor == b.capFloor && a.textScale > b.textScale);
    };
    return larger(twoLines.ui, oneLine.ui) ? twoLines : oneLine;
}

ScreenLayout MenuScreens::titleLayout(float width, float height, bool keysInTwo) const {
    const float s = uiScale(width, height);
    const float buttonX = width * 0.5f - buttonLeftOfMiddle * s;
    const float middle = width * 0.5f;
    const auto centred = [&](const char* text, float y) {
        const float w = measureText(standardMetrics, text, 0.0f, 0.0f, infoScale * s).width;
        return LineDesign{text,      ScreenFace::Start, middle - w * 0.5f, y * s,
                          infoScale, KeepX::Centre,     KeepY::Baseline};
    };
    const LineDesign designs[] = {
        {"Tobolt Pellix", ScreenFace::Title, middle - 500.0f * s, height - 300.0f * s, 1.75f, KeepX::Centre,
         KeepY::Top},
        {"Orrindel", ScreenFace::Title, middle - 400.0f * s, height - 400.0f * s, 1.0f, KeepX::Centre,
         KeepY::Top},
        {"Start Game", ScreenFace::Start, buttonX, upperButtonY * s, 1.0f, KeepX::Left, KeepY::Baseline,
         ScreenAction::Start},
        {"Quit", ScreenFace::Quit, buttonX, lowerButtonY * s, 1.0f, KeepX::Left, KeepY::Baseline,
         ScreenAction::Quit},
        centred(titleGoalLine, goalLineY),
        centred(keysInTwo ? keysFirst.c_str() : keysLine.c_str(), keysLineY),
        centred(keysSecond.c_str(), 2.0f * keysLineY - goalLineY),
    };
    if (!keysInTwo) {
        const Stacking stacking[] = {{1, 0, Stack::Below},
                                     {2, 3, Stack::AboveByALine},
                                     {5, 2, Stack::AboveByALine},
                                     {4, 5, Stack::Above}};
        return fitted(designs, 6, stacking, 4, width, height);
    }
    const Stacking stacking[] = {{1, 0, Stack::Below},
                                 {2, 3, Stack::AboveByALine},
                                 {6, 2, Stack::AboveByALine},
                                 {5, 6, Stack::Above},
                                 {4, 5, Stack::Above}};
    return fitted(designs, 7, stacking, 5, width, height);
}

ScreenLayout MenuScreens::endScreenLayout(const char* heading, const char* subheading, bool won, float width,
                                          float height) const {
    const float s = uiScale(width, height);
    const float middle = width * 0.5f;
    const float buttonX = middle - buttonLeftOfMiddle * s;
    const auto centred = [&](const char* text) {
        const float w = measureText(standardMetrics, text, 0.0f, 0.0f, infoScale * s).width;
        return LineDesign{text,      ScreenFace::Menu, middle - w * 0.5f, height - summaryBelowTop * s,
                          infoScale, KeepX::Centre,    KeepY::Top};
    };
    const LineDesign designs[] = {
        {heading, ScreenFace::Title, middle - 300.0f * s, height - 200.0f * s, 1.5f, KeepX::Centre,
         KeepY::Top},
        {subheading, ScreenFace::Title, middle - 200.0f * s, height - 300.0f * s, 0.75f, KeepX::Centre,
         KeepY::Top},
        {"Menu", ScreenFace::Menu, buttonX, lowerButtonY * s, 1.0f, KeepX::Left, KeepY::Baseline,
         ScreenAction::Back},
        {"Retry", ScreenFace::Start, buttonX, upperButtonY * s, 1.0f, KeepX::Left, KeepY::Baseline,
         ScreenAction::Start},
        centred(summary.data()),
        centred(doorOpenCaption),
    };
    const Stacking stacking[] = {
        {1, 0, Stack::Below}, {3, 2, Stack::AboveByALine}, {4, 1, Stack::Below}, {5, 4, Stack::Below}};
    // The summary only once a run has ended; the door's caption only on the won screen.
    std::size_t count = summary[0] != '\0' ? 5 : 4;
    if (count == 5 && captions && won) {
        count = 6;
    }
    // Fitted as if the longest summary and the caption were there, so that the text size, and with
    // it where the buttons are, never depends on the run.
    LineDesign widest[6];
    std::copy(std::begin(designs), std::end(designs), widest);
    const char* const longest[] = {"Time taken 59:59.9 - keys found 2 of 2",
                                   "Time out (59:59.9) - keys found 2 of 2"};
    const auto widthOf = [&](const char* text) { return measureText(standardMetrics, text, 0, 0, 1).width; };
    widest[4] = centred(widthOf(longest[0]) > widthOf(longest[1]) ? longest[0] : longest[1]);
    return fitted(designs, count, stacking, 4, width, height, widest, 6);
}

ScreenLayout MenuScreens::wonScreenLayout(float width, float height) const {
    return endScreenLayout("Congratulations!", "You made it out!", true, width, height);
}

ScreenLayout MenuScreens::lostScreenLayout(float width, float height) const {
    return endScreenLayout("Game Over", "..time has run out", false, width, height);
}

ScreenLayout MenuScreens::pausedScreenLayout(float width, float height) const {
    const float s = uiScale(width, height);
    const float buttonX = width * 0.5f - buttonLeftOfMiddle * s;
    // Centred on the middle of the window.
    const float headingWidth = measureText(titleMetrics, "Paused", 0.0f, 0.0f, 1.5f * s).width;
    const LineDesign designs[] = {
        {"Paused", ScreenFace::Title, width * 0.5f - headingWidth * 0.5f, height - 200.0f * s, 1.5f,
         KeepX::Centre, KeepY::Top},
        {"Resume", ScreenFace::Start, buttonX, upperButtonY * s, 1.0f, KeepX::Left, KeepY::Baseline,
         ScreenAction::Start},
        {"Menu", ScreenFace::Menu, buttonX, lowerButtonY * s, 1.0f, KeepX::Left, KeepY::Baseline,
         ScreenAction::Back},
    };
    const Stacking stacking[] = {{1, 2, Stack::AboveByALine}};
    return fitted(designs, 3, stacking, 1, width, height);
}

// Playing and Quit have no screen: their empty layout draws nothing and gives a click nothing to
// hit.
ScreenLayout MenuScreens::layoutFor(GameState state, float width, float height) const {
    switch (state) {
    case GameState::Title:
        return titleScreenLayout(width, height);
    case GameState::Won:
        return wonScreenLayout(width, height);
    case GameState::Lost:
        return lostScreenLayout(width, height);
    case GameState::Paused:
        return pausedScreenLayout(width, height);
    case GameState::Playing:
    case GameState::Quit:
        break;
    }
    return {};
}

const ScreenLine* MenuScreens::hoveredButton(const ScreenLayout& layout, double cursorX,
                                             double cursorY) const {
    for (std::size_t i = 0; i < layout.count; ++i) {
        const ScreenLine& line = layout.lines[i];
        // Without the action test, a plain line under the cursor would be taken for a button and
        // highlighted.
        if (line.action != ScreenAction::None &&
            insideButton(cursorX, cursorY, line.box.x, line.box.y, line.box.width, line.box.height)) {
            return &line;
        }
    }
    return nullptr;
}

void MenuScreens::drawScreen(GameState state, const std::shared_ptr<Shader>& shader, float width,
                             float height, double cursorX, double cursorY) {
    const ScreenLayout layout = layoutFor(state, width, height);
    const ScreenLine* hovered = hoveredButton(layout, cursorX, cursorY);
    // Held until the function returns, so it covers every line drawn below.
    const OverlayState overlay;
    const glm::vec3 white(1.0f, 1.0f, 1.0f);
    const glm::vec3 highlight(hoverColour[0], hoverColour[1], hoverColour[2]);
    const int viewportWidth = truncateTowardZero(width);
    const int viewportHeight = truncateTowardZero(height);
    for (std::size_t i = 0; i < layout.count; ++i) {
        const ScreenLine& line = layout.lines[i];
        const std::shared_ptr<Text>& text = textFor(line.face);
        // A face without a Text is skipped in drawing, though its line keeps its place and still
        // answers the cursor.
        if (text) {
            // Compares addresses, which works because `hovered` points into this same `layout`;
            // two lines with equal text are still told apart.
            text->renderText(shader, line.text, line.x, line.y, line.scale,
                             &line == hovered ? highlight : white, viewportHeight, viewportWidth);
        }
    }
}

// Returns a reference to the member itself, so drawing a line copies no shared pointer.
const std::shared_ptr<Text>& MenuScreens::textFor(ScreenFace face) const {
    switch (face) {
    case ScreenFace::Start:
        return startText;
    case ScreenFace::Menu:
        return menuText;
    case ScreenFace::Quit:
        return quitText;
    case ScreenFace::Title:
    default:
        return titleText;
    }
}
