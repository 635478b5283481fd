#pragma once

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

HudLine timeLeftLine(const SessionState& session, int windowWidth, int windowHeight);
HudLine keyCounterLine(const SessionState& session, int windowHeight);
HudLine frameRateLine(float framesPerSecond);

inline constexpr const char* escapePrompt = "PRESS E TO ESCAPE THE CAVE";
inline constexpr const char* keyPrompt = "PRESS E TO COLLECT KEY";

// The prompts whose conditions hold now, in drawing order, all at one pen.
struct PromptLines {
    std::array<const char*, 3> texts{};
    std::size_t count = 0;
    float x = 0.0f;
    float y = 0.0f;
    float scale = 0.7f;
};

PromptLines promptLines(const SessionState& session, int windowWidth, int windowHeight);

// The minimap rectangle (300 x 200 from its own origin) placed 20 pixels from the top-right corner of
// a window of the given size; the game places it once, with the size at start-up.
struct MinimapRect {
    glm::vec2 bottomLeft{0.0f};
    glm::vec2 topRight{0.0f};
};

inline constexpr float minimapWidth = 300.0f;
inline constexpr float minimapHeight = 200.0f;

MinimapRect minimapRect(int windowWidth, int windowHeight);
glm::mat4 minimapModelMatrix(int windowWidth, int windowHeight);

// Draws with the depth test off (and restores it), so the prompts show even on top of the finished
// bloom composition, whose quad has already written the window's depth.
void drawPromptLines(const std::shared_ptr<Shader>& shader, Text& text, const PromptLines& prompts,
                     int windowWidth, int windowHeight);

// A HUD line in white, into whatever framebuffer is bound, for a window of the given size.
void drawHudLine(const std::shared_ptr<Shader>& shader, Text& text, const HudLine& line, int windowWidth,
                 int windowHeight);

// Draws the minimap over the scene with its transparent parts showing the cave behind it. Leaves the
// HUD state behind: depth test on, blending off.
template <class Draw> void drawMinimapBlended(Draw&& draw) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}
