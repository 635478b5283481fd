#include "render/hud.h"

#include "framework/shader.h"
#include "render/menu_screens.h"
#include "render/text.h"

#include <glm/gtc/matrix_transform.hpp>

std::string timeLeftText(const SessionState& session) {
    return "Time:" + std::to_string(truncateTowardZero(session.timeLimit - session.elapsedTime));
}

std::string keyCounterText(const SessionState& session) {
    return std::to_string(session.keyCount) + "/2";
}

std::string frameRateText(float framesPerSecond) {
    return "FPS: " + std::to_string(truncateTowardZero(framesPerSecond));
}

namespace {

float scaleOf(int width, int height) {
    return uiScale(static_cast<float>(width), static_cast<float>(height));
}

// Adds a line centred on the window's middle.
void addCentred(PromptLines& lines, const char* text, int width, const FaceMetrics& metrics) {
    const float textWidth = measureText(metrics, text, 0.0f, 0.0f, lines.scale).width;
    lines.x[lines.count] = static_cast<float>(width / 2) - textWidth * 0.5f;
    lines.texts[lines.count++] = text;
}

} // namespace

HudLine timeLeftLine(const SessionState& session, int width, int height) {
    const float s = scaleOf(width, height);
    return {timeLeftText(session), static_cast<float>(static_cast<double>(width) * 0.5 - 26.0 * s),
            static_cast<float>(height) - 35.0f * s, 0.7f * s};
}

HudLine keyCounterLine(const SessionState& session, int width, int height) {
    const float s = scaleOf(width, height);
    return {keyCounterText(session), 25.0f * s, static_cast<float>(height) - 35.0f * s, 0.7f * s};
}

HudLine frameRateLine(float framesPerSecond, int width, int height) {
    const float s = scaleOf(width, height);
    return {frameRateText(framesPerSecond), 25.0f * s, 25.0f * s, 0.5f * s};
}

PromptLines promptLines(const SessionState& session, int width, int height, const FaceMetrics& metrics) {
    PromptLines prompts;
    prompts.scale = 0.7f * scaleOf(width, height);
    prompts.y = static_cast<float>(height / 2);
    auto add = [&](const char* text) { addCentred(prompts, text, width, metrics); };
    if (session.nearDoor && session.key1Collected && session.key2Collected) {
        add(escapePrompt);
    }
    if (session.nearKey1 && !session.key1Collected) {
        add(keyPrompt);
    }
    if (session.nearKey2 && !session.key2Collected) {
        add(keyPrompt);
    }
    return prompts;
}

PromptLines attractBannerLine(int width, int height, const FaceMetrics& metrics) {
    PromptLines banner;
    const float s = scaleOf(width, height);
    banner.scale = 0.7f * s;
    banner.y = 120.0f * s;
    addCentred(banner, attractBanner, width, metrics);
    return banner;
}

MinimapRect minimapRect(int width, int height) {
    const float s = scaleOf(width, height);
    const glm::vec2 origin(static_cast<float>(width) - 320.0f * s, static_cast<float>(height) - 220.0f * s);
    return {origin, origin + glm::vec2(minimapWidth, minimapHeight) * s};
}

glm::mat4 minimapModelMatrix(int width, int height) {
    const MinimapRect rect = minimapRect(width, height);
    const float s = scaleOf(width, height);
    return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(rect.bottomLeft, 0.0f)),
                      glm::vec3(s, s, 1.0f));
}

void drawHudLine(const std::shared_ptr<Shader>& shader, Text& text, const HudLine& line, int windowWidth,
                 int windowHeight) {
    const OverlayState overlay;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    text.renderText(shader, line.text, line.x, line.y, line.scale, glm::vec3(1.0f), windowHeight,
                    windowWidth);
}

void drawPromptLines(const std::shared_ptr<Shader>& shader, Text& text, const PromptLines& prompts,
                     int windowWidth, int windowHeight) {
    if (prompts.count == 0) {
        return;
    }
    const OverlayState overlay;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < prompts.count; ++i) {
        text.renderText(shader, prompts.texts[i], prompts.x[i], prompts.y, prompts.scale, glm::vec3(1.0f),
                        windowHeight, windowWidth);
    }
}
