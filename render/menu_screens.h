#pragma once

#include "render/control_hints.h"
#include "render/text_metrics.h"
#include "render/ui_layout.h"
#include "world/session.h"

#include <array>
#include <cstddef>
#include <memory>

class Shader;
class Text;

// Which of the screens' own Text objects draws a line.
enum class ScreenFace { Title, Start, Menu, Quit };

// What a click on a line does; None for lines that are no button.
enum class ScreenAction { None, Start, Quit, Back };

struct ScreenLine {
    const char* text = "";
    ScreenFace face = ScreenFace::Title;
    float x = 0.0f; // pen on the baseline, window pixels from the bottom-left corner
    float y = 0.0f;
    float scale = 1.0f;
    ScreenAction action = ScreenAction::None;
    TextBox box; // the drawn text; for a button also its hit area
};

inline constexpr std::size_t maxScreenLines = 8;

// The lines of one screen in drawing order.
struct ScreenLayout {
    std::array<ScreenLine, maxScreenLines> lines{};
    std::size_t count = 0;
    UiSize ui; // the text size the screen fitted at
};

// The title screen's goal and keys (the default keys' line). The keys line breaks in two where one
// line would make the text smaller.
inline constexpr const char* titleGoalLine = "Find both keys, then the door, before the cave collapses";
inline constexpr const char* titleKeysLine =
    "WASD walk - mouse look - E pick up - M map - Tab full map - P pause - Escape quits";
// The size of the screens' body text (the title's goal and keys, the end screens' summary) at
// 2600 x 1600. Headings are drawn at least as large, and buttons stand at least a line of it apart.
inline constexpr float bodyTextScale = 0.7f;
// Said on the won screen with captions on: the sound the escape ends with.
inline constexpr const char* doorOpenCaption = "[The lock clicks and the door creaks open]";

// "Time taken 1:23 - keys found 2 of 2" for a won run, "Time out (3:00) - keys found 1 of 2" for a
// lost one; empty for any other state. `text` holds at least 64 characters.
void writeRunSummary(const SessionState& session, char* text, std::size_t size);

// Hover colour of a button under the pointer; other text is white.
inline constexpr float hoverColour[3] = {1.0f, 0.78f, 0.3f};

// Whether a bottom-up cursor lies in a button's rectangle. Both edges count as inside; the far
// edges are summed in float, as the layout is, before comparing with the double cursor.
bool insideButton(double cursorX, double cursorY, float x, float y, float width, float height);

// The line of `layout` whose action is `action` (the first), or null.
const ScreenLine* findButton(const ScreenLayout& layout, ScreenAction action);
// The line points into the layout: a layout that is about to go cannot be asked.
const ScreenLine* findButton(ScreenLayout&& layout, ScreenAction action) = delete;

// The title, won, lost and pause screens with their text buttons. The layout is pure arithmetic on
// the window size and the faces' metrics, so the drawing and the mouse hit tests always agree.
class MenuScreens {
public:
    // The metrics are those of the standard face (buttons) and the title face (headings).
    MenuScreens(std::shared_ptr<Text> titleText, std::shared_ptr<Text> startText,
                std::shared_ptr<Text> menuText, std::shared_ptr<Text> quitText, const FaceMetrics& standard,
                const FaceMetrics& title);

    MenuScreens(const MenuScreens&) = delete;
    MenuScreens& operator=(const MenuScreens&) = delete;

    ScreenLayout titleScreenLayout(float width, float height) const;
    ScreenLayout wonScreenLayout(float width, float height) const;
    ScreenLayout lostScreenLayout(float width, float height) const;
    ScreenLayout pausedScreenLayout(float width, float height) const;
    // The screen of a state; empty for Playing and Quit.
    ScreenLayout layoutFor(GameState state, float width, float height) const;

    // The player's text size (clamped to minTextScale .. maxTextScale) and captions switch.
    void setTextOptions(float textScale, bool captions);
    float getTextScale() const { return textScale; }
    bool getCaptions() const { return captions; }
    // The title's keys line, from the player's bindings (see ControlHints).
    void setKeysLine(const std::string& line);
    // The run the won and lost screens sum up; kept from the last playing frame.
    void noteRun(const SessionState& session);
    const char* runSummary() const { return summary.data(); }

    // The button under a bottom-up cursor, or null: it is drawn highlighted.
    const ScreenLine* hoveredButton(const ScreenLayout& layout, double cursorX, double cursorY) const;

    // Into the framebuffer that is bound; the caller clears it first (the pause screen draws over the
    // frozen picture). The button under the cursor (bottom-up window pixels) is highlighted; a cursor
    // outside the window highlights nothing.
    void drawScreen(GameState state, const std::shared_ptr<Shader>& shader, float width, float height,
                    double cursorX = -1.0, double cursorY = -1.0);

private:
    struct LineDesign;
    struct Stacking;
    // Lines placed at the largest text size at which `fitDesigns` (the same lines by default) fit.
    ScreenLayout fitted(const LineDesign* designs, std::size_t count, const Stacking* stacking,
                        std::size_t stackCount, float width, float height,
                        const LineDesign* fitDesigns = nullptr, std::size_t fitCount = 0) const;
    ScreenLayout titleLayout(float width, float height, bool keysInTwo) const;
    ScreenLayout endScreenLayout(const char* heading, const char* subheading, bool won, float width,
                                 float height) const;
    const FaceMetrics& metricsFor(ScreenFace face) const;
    const std::shared_ptr<Text>& textFor(ScreenFace face) const;

    std::shared_ptr<Text> titleText;
    std::shared_ptr<Text> startText;
    std::shared_ptr<Text> menuText;
    std::shared_ptr<Text> quitText;
    FaceMetrics standardMetrics;
    FaceMetrics titleMetrics;
    float textScale = defaultTextScale;
    bool captions = true;
    std::string keysLine;
    // The keys line broken in two at the " - " nearest its middle, for windows too narrow for one.
    std::string keysFirst;
    std::string keysSecond;
    std::array<char, 80> summary{};
};
