#include "render/hud.h"

#include "framework/shader.h"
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

HudLine timeLeftLine(const SessionState& session, int width, int height) {
    return {timeLeftText(session), static_cast<float>(static_cast<double>(width) * 0.5 - 26.0),
            static_cast<float>(height - 35), 0.7f};
}

HudLine keyCounterLine(const SessionState& session, int height) {
    return {keyCounterText(session), 25.0f, static_cast<float>(height - 35), 0.7f};
}

HudLine frameRateLine(float framesPerSecond) {
    return {frameRateText(framesPerSecond), 25.0f, 25.0f, 0.5f};
}

PromptLines promptLines(const SessionState& session, int width, int height) {
    PromptLines prompts;
    prompts.x = static_cast<float>(width / 2);
    prompts.y = static_cast<float>(height / 2);
    if (session.nearDoor && session.key1Collected && session.key2Collected) {
        prompts.texts[prompts.count++] = escapePrompt;
    }
    if (session.nearKey1 && !session.key1Collected) {
        prompts.texts[prompts.count++] = keyPrompt;
    }
    if (session.nearKey2 && !session.key2Collected) {
        prompts.texts[prompts.count++] = keyPrompt;
    }
    return prompts;
}

MinimapRect minimapRect(int width, int height) {
    const glm::vec2 origin(static_cast<float>(width) - 320.0f, static_cast<float>(height) - 220.0f);
    return {origin, origin + glm::vec2(minimapWidth, minimapHeight)};
}

glm::mat4 minimapModelMatrix(int width, int height) {
    const MinimapRect rect = minimapRect(width, height);
    return glm::translate(glm::mat4(1.0f), glm::vec3(rect.bottomLeft, 0.0f));
}

void drawHudLine(const std::shared_ptr<Shader>& shader, Text& text, const HudLine& line, int windowWidth,
                 int windowHeight) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    text.renderText(shader, line.text, line.x, line.y, line.scale, glm::vec3(1.0f), windowHeight,
                    windowWidth);
}

void drawPromptLines(const std::shared_ptr<Shader>& shader, Text& text, const PromptLines& prompts,
                     int windowWidth, int windowHeight) {
    if (prompts.count == 0) {
        return;
    }
    const bool depthTestWasOn = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glDisable(GL_DEPTH_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t i = 0; i < prompts.count; ++i) {
        text.renderText(shader, prompts.texts[i], prompts.x, prompts.y, prompts.scale, glm::vec3(1.0f),
                        windowHeight, windowWidth);
    }
    if (depthTestWasOn) {
        glEnable(GL_DEPTH_TEST);
    }
}
