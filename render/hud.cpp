/*
 * Turns the session's state into placed lines of text and draws them over the picture. The work
 * has two steps: the functions that return HudLine, PromptLines or TextLines measure and place
 * text without drawing, and the draw functions put those results on the screen. Placing needs a
 * UiSize first, and hudUiSize finds it by running the same placing functions on the widest texts,
 * so a changed position also reaches the fit. The minimap's rectangle comes from the window's size
 * alone.
 */
#include "render/hud.h"

#include "framework/shader.h"
#include "render/menu_screens.h"
#include "render/text.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

std::string timeLeftText(const SessionState& session) {
    return "Time:" + std::to_string(truncateTowardZero(session.timeLimit - session.elapsedTime));
}

// The total is fixed at 2: a keyCount of 1 reads "1/2".
std::string keyCounterText(const SessionState& session) {
    return std::to_string(session.keyCount) + "/2";
}

std::string frameRateText(float framesPerSecond) {
    return "FPS: " + std::to_string(truncateTowardZero(framesPerSecond));
}

namespace {

// Only the minimap uses this scale; the lines of text follow ui.layout, so the text size setting
// leaves the map alone.
float scaleOf(int width, int height) {
    return uiScale(static_cast<float>(width), static_cast<float>(height));
}

constexpr float promptScale = 0.7f;
// In layout units up from the window's bottom, while messagesBelowTop counts down from its top: at
// layout 1 in a window 1600 high, messages start from 1340.
constexpr float hintKeysY = 440.0f;
constexpr float messagesBelowTop = 260.0f;

// A line centred on the window's middle at the prompts' size; `y` is its baseline.
PlacedText centredLine(const char* text, float y, KeepY keepY, const UiSize& ui, const FaceMetrics& metrics) {
    // Measured at the design size, which can differ from the size placeText settles on;
    // KeepX::Centre goes with this x. A width of 2600 and a text 400 wide give 1300 - 200 = 1100.
    const float designWidth = measureText(metrics, text, 0.0f, 0.0f, promptScale * ui.layout).width;
    return placeText(metrics, text, std::floor(ui.width * 0.5f) - designWidth * 0.5f, y, promptScale, ui,
                     KeepX::Centre, keepY);
}

// Adds a line centred on the window's middle.
void addCentred(PromptLines& lines, const char* text, int width, const FaceMetrics& metrics) {
    // lines.scale must be set before this call, as the line is centred by its width at that scale.
    const float textWidth = measureText(metrics, text, 0.0f, 0.0f, lines.scale).width;
    // A line wider than the window starts at the left edge and runs off the right: width 800 and
    // text 1000 give 400 - 500 = -100, raised to 0.
    lines.x[lines.count] = std::max(0.0f, static_cast<float>(width / 2) - textWidth * 0.5f);
    lines.texts[lines.count++] = text;
}

// The hint's lines and the messages' places: the keys line first, the goal above it; messages from
// the top down.
void placeHint(TextLines& lines, const UiSize& ui, const FaceMetrics& metrics) {
    // The keys line is placed first because the goal starts from its y and is then kept clear of
    // its box.
    PlacedText keys = centredLine(runHintKeys, hintKeysY * ui.layout, KeepY::Baseline, ui, metrics);
    PlacedText goal = centredLine(runHintGoal, keys.y, KeepY::Baseline, ui, metrics);
    keepAbove(metrics, runHintGoal, goal, keys.box, ui);
    lines.texts = {runHintGoal, runHintKeys, nullptr};
    lines.x = {goal.x, keys.x, 0.0f};
    lines.y = {goal.y, keys.y, 0.0f};
    lines.scale = keys.scale;
    // The third slot is filler that count keeps from being read. Opacity is left to hintLines; the
    // fit in hudUiSize needs only the boxes.
    lines.count = 2;
}

// Every message starts from the same topY, and from the second on is kept below the box of the one
// before. Texts beyond the slots of `lines` are dropped.
void placeMessages(TextLines& lines, const char* const* texts, std::size_t count, const UiSize& ui,
                   const FaceMetrics& metrics) {
    const float topY = ui.height - messagesBelowTop * ui.layout;
    // Only a starting value: the first message skips keepBelow and then puts its own box here.
    TextBox above{0.0f, ui.height, 0.0f, 0.0f};
    for (std::size_t i = 0; i < count && i < lines.texts.size(); ++i) {
        PlacedText line = centredLine(texts[i], topY, KeepY::Top, ui, metrics);
        if (i > 0) {
            keepBelow(metrics, texts[i], line, above, ui);
        }
        above = line.box;
        lines.texts[i] = texts[i];
        lines.x[i] = line.x;
        lines.y[i] = line.y;
        // messageLines replaces this with each message's own opacity.
        lines.opacity[i] = 1.0f;
        lines.scale = line.scale;
    }
    lines.count = std::min(count, lines.texts.size());
}

TextBox boxOf(const FaceMetrics& metrics, const char* text, float x, float y, float scale) {
    return measureText(metrics, text, x, y, scale);
}

} // namespace

// Gives fitUiSize a test that lays out the whole HUD for a candidate size and reports whether the
// boxes fit.
UiSize hudUiSize(int width, int height, float textScale, const FaceMetrics& metrics) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    return fitUiSize(w, h, textScale, [&](const UiSize& ui) {
        // The widest of each: the time at its start, both keys, a four-figure rate, the longest
        // prompt, the longest message three times over.
        SessionState widest;
        widest.keyCount = 2;
        // With both keys collected neither key prompt can appear, so promptLines returns exactly
        // one line, the escape prompt, and slot 0 is filled.
        widest.nearDoor = widest.key1Collected = widest.key2Collected = true;
        const HudLine hud[] = {timeLeftLine(widest, ui, metrics), keyCounterLine(widest, ui, metrics),
                               frameRateLine(1000.0f, ui, metrics)};
        // Eleven are used: three HUD lines, the prompt, the banner, two hint lines, three messages
        // and the map. A new element needs a slot here, since nothing checks n.
        std::array<TextBox, 12> boxes{};
        std::size_t n = 0;
        for (const HudLine& line : hud) {
            boxes[n++] = boxOf(metrics, line.text.c_str(), line.x, line.y, line.scale);
        }
        const PromptLines prompt = promptLines(widest, ui, metrics);
        boxes[n++] = boxOf(metrics, prompt.texts[0], prompt.x[0], prompt.y, prompt.scale);
        const PromptLines banner = attractBannerLine(ui, metrics);
        boxes[n++] = boxOf(metrics, banner.texts[0], banner.x[0], banner.y, banner.scale);
        TextLines hint;
        placeHint(hint, ui, metrics);
        TextLines messages;
        const char* const longest[] = {twoKeysMissingMessage, twoKeysMissingMessage, twoKeysMissingMessage};
        placeMessages(messages, longest, 3, ui, metrics);
        for (const TextLines* lines : {&hint, &messages}) {
            for (std::size_t i = 0; i < lines->count; ++i) {
                boxes[n++] = boxOf(metrics, lines->texts[i], lines->x[i], lines->y[i], lines->scale);
            }
        }
        // Independent of the candidate size, so the map is the same fixed obstacle on each try.
        const MinimapRect map = minimapRect(width, height);
        boxes[n++] = {map.bottomLeft.x, map.bottomLeft.y, map.topRight.x - map.bottomLeft.x,
                      map.topRight.y - map.bottomLeft.y};
        return boxesFit(boxes.data(), n, w, h);
    });
}

HudLine timeLeftLine(const SessionState& session, const UiSize& ui, const FaceMetrics& metrics) {
    const float s = ui.layout;
    const std::string text = timeLeftText(session);
    // The starting x is a fixed 26 layout units left of the middle, not half the measured text:
    // width 2600 at layout 1 gives 1274.
    const PlacedText placed =
        placeText(metrics, text, static_cast<float>(static_cast<double>(ui.width) * 0.5 - 26.0 * s),
                  ui.height - 35.0f * s, 0.7f, ui, KeepX::Centre, KeepY::Top);
    return {text, placed.x, placed.y, placed.scale};
}

HudLine keyCounterLine(const SessionState& session, const UiSize& ui, const FaceMetrics& metrics) {
    const float s = ui.layout;
    const std::string text = keyCounterText(session);
    const PlacedText placed =
        placeText(metrics, text, 25.0f * s, ui.height - 35.0f * s, 0.7f, ui, KeepX::Left, KeepY::Top);
    return {text, placed.x, placed.y, placed.scale};
}

HudLine frameRateLine(float framesPerSecond, const UiSize& ui, const FaceMetrics& metrics) {
    const float s = ui.layout;
    const std::string text = frameRateText(framesPerSecond);
    const PlacedText placed =
        placeText(metrics, text, 25.0f * s, 25.0f * s, 0.5f, ui, KeepX::Left, KeepY::Baseline);
    return {text, placed.x, placed.y, placed.scale};
}

PromptLines promptLines(const SessionState& session, const UiSize& ui, const FaceMetrics& metrics) {
    const int width = static_cast<int>(ui.width);
    const int height = static_cast<int>(ui.height);
    PromptLines prompts;
    // Set before any add, because addCentred measures with it.
    prompts.scale = ui.textSize(promptScale, capHeight(metrics));
    prompts.y = static_cast<float>(height / 2);
    auto add = [&](const char* text) { addCentred(prompts, text, width, metrics); };
    if (session.nearDoor && session.key1Collected && session.key2Collected) {
        add(escapePrompt);
    }
    // Collecting the key removes its prompt even while the player still stands near it.
    if (session.nearKey1 && !session.key1Collected) {
        add(keyPrompt);
    }
    if (session.nearKey2 && !session.key2Collected) {
        add(keyPrompt);
    }
    return prompts;
}

// Returned as PromptLines so that drawPromptLines can draw it like any prompt.
PromptLines attractBannerLine(const UiSize& ui, const FaceMetrics& metrics) {
    PromptLines banner;
    banner.scale = ui.textSize(promptScale, capHeight(metrics));
    banner.y = 120.0f * ui.layout;
    addCentred(banner, attractBanner, static_cast<int>(ui.width), metrics);
    return banner;
}

TextLines hintLines(const SessionState& session, const UiSize& ui, const FaceMetrics& metrics) {
    TextLines lines;
    const float opacity = hintOpacity(session);
    if (opacity <= 0.0f) {
        return lines;
    }
    placeHint(lines, ui, metrics);
    lines.opacity = {opacity, opacity, 0.0f};
    return lines;
}

TextLines messageLines(const RunMessages& messages, const UiSize& ui, const FaceMetrics& metrics) {
    // The lines keep these pointers rather than copies, so the texts must stay valid until they
    // are drawn.
    std::array<const char*, RunMessages::capacity> texts{};
    for (std::size_t i = 0; i < messages.count(); ++i) {
        texts[i] = messages.text(i);
    }
    TextLines lines;
    placeMessages(lines, texts.data(), messages.count(), ui, metrics);
    // Runs to lines.count, not messages.count(), as placeMessages may have taken fewer.
    for (std::size_t i = 0; i < lines.count; ++i) {
        lines.opacity[i] = messages.opacity(i);
    }
    return lines;
}

MinimapRect minimapRect(int width, int height) {
    const float s = scaleOf(width, height);
    // The offsets from the top-right corner scale with the map: at scale 1 a 2600 x 1600 window
    // gives (2280, 1380).
    const glm::vec2 origin(static_cast<float>(width) - 320.0f * s, static_cast<float>(height) - 220.0f * s);
    return {origin, origin + glm::vec2(minimapWidth, minimapHeight) * s};
}

glm::mat4 minimapModelMatrix(int width, int height) {
    const MinimapRect rect = minimapRect(width, height);
    const float s = scaleOf(width, height);
    // Scales first, then moves. The other order would scale the corner's position too and put the
    // map off its rectangle.
    return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(rect.bottomLeft, 0.0f)),
                      glm::vec3(s, s, 1.0f));
}

void drawHudLine(const std::shared_ptr<Shader>& shader, Text& text, const HudLine& line, int windowWidth,
                 int windowHeight) {
    // Has to be a named object: an unnamed temporary would be destroyed before the text is drawn.
    const OverlayState overlay;
    // Texture rows are read without padding; with GL's default of 4, a row of 5 bytes would be
    // taken as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Height goes before width here, the reverse of this function's own parameters; swapped ints
    // would still compile.
    text.renderText(shader, line.text, line.x, line.y, line.scale, glm::vec3(1.0f), windowHeight,
                    windowWidth);
}

namespace {

// One line on its band, both faded by `opacity`.
void drawBandedLine(const std::shared_ptr<Shader>& shader, Text& text, const char* line, float x, float y,
                    float scale, float opacity, const UiSize& ui, const FaceMetrics& metrics) {
    const int width = static_cast<int>(ui.width);
    const int height = static_cast<int>(ui.height);
    // The band goes first so the letters lie on top, and is measured with the same x, y and scale
    // as the text. Its own opacity is multiplied in, so a line at 0.5 has half the usual band.
    text.renderBox(shader, bandBox(measureText(metrics, line, x, y, scale), ui), glm::vec3(0.0f),
                   bandOpacity * opacity, height, width);
    text.renderText(shader, line, x, y, scale, glm::vec3(1.0f), height, width, opacity);
}

} // namespace

void drawPromptLines(const std::shared_ptr<Shader>& shader, Text& text, const PromptLines& prompts,
                     const UiSize& ui, const FaceMetrics& metrics) {
    if (prompts.count == 0) {
        return;
    }
    const OverlayState overlay;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < prompts.count; ++i) {
        drawBandedLine(shader, text, prompts.texts[i], prompts.x[i], prompts.y, prompts.scale, 1.0f, ui,
                       metrics);
    }
}

void drawTextLines(const std::shared_ptr<Shader>& shader, Text& text, const TextLines& lines,
                   const UiSize& ui, const FaceMetrics& metrics) {
    if (lines.count == 0) {
        return;
    }
    const OverlayState overlay;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < lines.count; ++i) {
        // Unlike prompts, which share one y and never fade, each line here has its own height and
        // opacity.
        drawBandedLine(shader, text, lines.texts[i], lines.x[i], lines.y[i], lines.scale, lines.opacity[i],
                       ui, metrics);
    }
}

TextBox crosshairBox(const UiSize& ui) {
    // At layout 1 the side is 6 pixels; at 0.1 it would round to 1, so the minimum of 2 applies.
    const float side = std::max(2.0f, std::round(6.0f * ui.layout));
    // Floored to start on a whole pixel: width 1601 with side 6 gives 797.5, so 797.
    return {std::floor((ui.width - side) * 0.5f), std::floor((ui.height - side) * 0.5f), side, side};
}

void drawCrosshair(const std::shared_ptr<Shader>& shader, Text& text, const UiSize& ui, bool bright) {
    const OverlayState overlay;
    // `bright` changes the opacity alone; size and colour stay.
    text.renderBox(shader, crosshairBox(ui), glm::vec3(1.0f, 0.95f, 0.85f), bright ? 0.95f : 0.55f,
                   static_cast<int>(ui.height), static_cast<int>(ui.width));
}
