#include "render/hud.h"

#include "app/app_state.h"
#include "framework/shader.h"
#include "render/text.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

namespace {

const glm::vec3 white(1.0f, 1.0f, 1.0f);

void drawLine(const HudLine& line, const std::shared_ptr<Shader>& shader, Text& text) {
    text.renderText(shader, line.text, line.x, line.y, line.scale, white, windowHeight, windowWidth);
}

} // namespace

int truncateTowardZero(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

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

void drawTimeLeft(std::shared_ptr<Shader> shader, std::shared_ptr<Text> text) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (text) {
        drawLine(timeLeftLine(sessionState, windowWidth, windowHeight), shader, *text);
    }
}

void drawKeyCounter(std::shared_ptr<Shader> shader, std::shared_ptr<Text> text) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (text) {
        drawLine(keyCounterLine(sessionState, windowHeight), shader, *text);
    }
}

void drawFrameRate(std::shared_ptr<Shader> shader, std::shared_ptr<Text> text, float framesPerSecond) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (text) {
        drawLine(frameRateLine(framesPerSecond), shader, *text);
    }
}

void drawPrompts(std::shared_ptr<Shader> shader, std::shared_ptr<Text> text) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const PromptLines prompts = promptLines(sessionState, windowWidth, windowHeight);
    if (!text || prompts.count == 0) {
        return;
    }
    const bool depthTestWasOn = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    glDisable(GL_DEPTH_TEST);
    for (std::size_t i = 0; i < prompts.count; ++i) {
        text->renderText(shader, prompts.texts[i], prompts.x, prompts.y, prompts.scale, white, windowHeight,
                         windowWidth);
    }
    if (depthTestWasOn) {
        glEnable(GL_DEPTH_TEST);
    }
}
