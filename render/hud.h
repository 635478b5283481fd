#pragma once

#include "render/overlay_state.h"
#include "render/run_messages.h"
#include "render/text_metrics.h"
#include "render/ui_layout.h"
#include "world/session.h"
#include "world/truncate.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <string>

class Shader;
class Text;

struct HudLine {
    std::string text;
    float x = 0.0f; // pen on the baseline, window pixels from the bottom-left corner
    float y = 0.0f;
    float scale = 1.0f;
};

// "Time:179": whole seconds left, cut towards zero, so the losing frame reads 0.
std::string timeLeftText(const SessionState& session);
std::string keyCounterText(const SessionState& session);
std::string frameRateText(float framesPerSecond);

// The text size of the playing view for a window: the largest (up to what the player asked for)
// at which the HUD lines, the prompts, the hint, the messages, the demo's banner and the minimap all
// stay apart and inside the window. `metrics` are those of the standard face the HUD is drawn with.
UiSize hudUiSize(int windowWidth, int windowHeight, float textScale, const FaceMetrics& metrics);

// Placed with the UI scale, sized with `ui` (see ui_layout.h): at 2600 x 1600 the time at
// (1274, 1565), the keys at (25, 1565), both at 0.7, the frame rate at (25, 25) at 0.5.
HudLine timeLeftLine(const SessionState& session, const UiSize& ui, const FaceMetrics& metrics);
HudLine keyCounterLine(const SessionState& session, const UiSize& ui, const FaceMetrics& metrics);
HudLine frameRateLine(float framesPerSecond, const UiSize& ui, const FaceMetrics& metrics);

inline constexpr const char* escapePrompt = "PRESS E TO ESCAPE THE CAVE";
inline constexpr const char* keyPrompt = "PRESS E TO COLLECT KEY";

// The prompts whose conditions hold now, in drawing order, each centred on the window's middle.
struct PromptLines {
    std::array<const char*, 3> texts{};
    std::array<float, 3> x{}; // each line's pen
    std::size_t count = 0;
    float y = 0.0f; // baseline at the (truncated) half height
    float scale = 0.7f;
};

// `metrics` are those of the standard face the prompts are drawn with.
PromptLines promptLines(const SessionState& session, const UiSize& ui, const FaceMetrics& metrics);

// While the title screen's demo plays. The font has 7-bit characters only: a hyphen, no dash.
inline constexpr const char* attractBanner = "Demo - press any key";
// The banner as one prompt line: centred, its baseline 120 above the bottom at 2600 x 1600, at 0.7,
// with the UI scale.
PromptLines attractBannerLine(const UiSize& ui, const FaceMetrics& metrics);

// Centred lines, each with its own baseline and opacity: the run's hint and its messages.
struct TextLines {
    std::array<const char*, 3> texts{};
    std::array<float, 3> x{};
    std::array<float, 3> y{};
    std::array<float, 3> opacity{};
    std::size_t count = 0;
    float scale = 0.7f;
};

// The hint of a run's first seconds, its two lines a little below the prompts (the keys line's
// baseline 440 above the bottom at 2600 x 1600); none once it has faded.
TextLines hintLines(const SessionState& session, const UiSize& ui, const FaceMetrics& metrics);
// The messages, oldest on top, the first one's baseline 260 below the top at 2600 x 1600.
TextLines messageLines(const RunMessages& messages, const UiSize& ui, const FaceMetrics& metrics);

// The minimap rectangle (300 x 200 from its own origin at scale 1) placed 20 pixels from the
// top-right corner of the window, both sized with the UI scale; the game places it again whenever the
// window's size changes.
struct MinimapRect {
    glm::vec2 bottomLeft{0.0f};
    glm::vec2 topRight{0.0f};
};

inline constexpr float minimapWidth = 300.0f;
inline constexpr float minimapHeight = 200.0f;

MinimapRect minimapRect(int windowWidth, int windowHeight);
glm::mat4 minimapModelMatrix(int windowWidth, int windowHeight);

// Drawn as an overlay (see OverlayState), so the prompts show even on top of the finished composition,
// each on a dark translucent band so that it reads over a torch.
void drawPromptLines(const std::shared_ptr<Shader>& shader, Text& text, const PromptLines& prompts,
                     const UiSize& ui, const FaceMetrics& metrics);
void drawTextLines(const std::shared_ptr<Shader>& shader, Text& text, const TextLines& lines,
                   const UiSize& ui, const FaceMetrics& metrics);

// The crosshair: a small square dot at the window's centre, 6 pixels across at 2600 x 1600 with
// the UI scale and never under 2, on whole pixels so it stays sharp.
TextBox crosshairBox(const UiSize& ui);
// Drawn as an overlay; `bright` when what it points at can be used.
void drawCrosshair(const std::shared_ptr<Shader>& shader, Text& text, const UiSize& ui, bool bright);

// How dark a band is where its text is fully shown.
constexpr float bandOpacity = 0.6f;

// A HUD line in white, into whatever framebuffer is bound, for a window of the given size.
void drawHudLine(const std::shared_ptr<Shader>& shader, Text& text, const HudLine& line, int windowWidth,
                 int windowHeight);

// Draws the minimap over the scene with its transparent parts showing the cave behind it, as an
// overlay (see OverlayState); blending is off again afterwards.
template <class Draw> void drawMinimapBlended(Draw&& draw) {
    const OverlayState overlay;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw();
    glDisable(GL_BLEND);
}
