#include "render/flames.h"

#include "framework/shader.h"

#include <algorithm>

namespace {

constexpr float quadCorners[] = {
    -0.04f, -0.04f, 0.0f, //
    0.04f,  -0.04f, 0.0f, //
    -0.04f, 0.04f,  0.0f, //
    0.04f,  0.04f,  0.0f,
};

} // namespace

FlameRenderer::FlameRenderer(Shader& program, std::size_t emitterCapacity)
    : program(program), capacity(emitterCapacity),
      gatheredPositions(emitterCapacity * ParticleEmitter::particleCount),
      gatheredColors(emitterCapacity * ParticleEmitter::particleCount) {
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);

    glGenBuffers(1, &quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadCorners), quadCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenBuffers(1, &positionBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, positionBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gatheredPositions.size() * sizeof(glm::vec3)),
                 nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(1, 1);

    glGenBuffers(1, &colorBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gatheredColors.size() * sizeof(glm::vec4)), nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(2, 1);

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

FlameRenderer::~FlameRenderer() {
    glDeleteBuffers(1, &quadBuffer);
    glDeleteBuffers(1, &positionBuffer);
    glDeleteBuffers(1, &colorBuffer);
    glDeleteVertexArrays(1, &vertexArray);
}

void FlameRenderer::stream(const std::vector<ParticleEmitter>& emitters) {
    streamed = std::min(emitters.size(), capacity);
    if (streamed == 0) {
        return;
    }
    std::size_t next = 0;
    for (std::size_t e = 0; e < streamed; ++e) {
        for (const Particle& particle : emitters[e].getParticles()) {
            gatheredPositions[next] = particle.position;
            gatheredColors[next] = particle.color;
            ++next;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, positionBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(next * sizeof(glm::vec3)),
                    gatheredPositions.data());
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(next * sizeof(glm::vec4)),
                    gatheredColors.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void FlameRenderer::drawStreamed(const std::vector<ParticleEmitter>& emitters, bool carried) {
    program.use();
    const std::size_t count = std::min(streamed, emitters.size());
    // Premultiplied: a puff adds its glow and hides only as much of what is behind as it covers, so
    // its faint rim fades into the rock without a fringe. Puffs do not hide one another.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // One upload for all flames, one draw each: the shader tells puffs apart by their instance number
    // within a flame.
    glBindVertexArray(vertexArray);
    for (std::size_t e = 0; e < count; ++e) {
        if (emitters[e].followsArmLight != carried) {
            continue;
        }
        glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4,
                                          static_cast<GLsizei>(ParticleEmitter::particleCount),
                                          static_cast<GLuint>(e * ParticleEmitter::particleCount));
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void FlameRenderer::draw(const std::vector<ParticleEmitter>& emitters) {
    stream(emitters);
    drawStreamed(emitters, false);
    drawStreamed(emitters, true);
}
