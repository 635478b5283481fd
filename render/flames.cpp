#include "render/flames.h"

#include "framework/shader.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float quadCorners[] = {
    -0.04f, -0.04f, 0.0f, //
    0.04f,  -0.04f, 0.0f, //
    -0.04f, 0.04f,  0.0f, //
    0.04f,  0.04f,  0.0f,
};

// How far a puff reaches from its centre: a corner (0.04) at the birth scale (2.1), stretched up
// (1.7), with a little to spare.
constexpr float puffReach = 0.15f;

void upload(GLuint buffer, std::size_t first, std::size_t count, std::size_t bytesEach, const void* data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * bytesEach),
                    static_cast<GLsizeiptr>(count * bytesEach),
                    static_cast<const char*>(data) + first * bytesEach);
}

} // namespace

FlameRenderer::FlameRenderer(Shader& program, std::size_t emitterCapacity)
    : program(program), capacity(emitterCapacity),
      gatheredPositions(emitterCapacity * ParticleEmitter::particleCount),
      gatheredColors(emitterCapacity * ParticleEmitter::particleCount), inView(emitterCapacity, 1) {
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

void FlameRenderer::stream(const std::vector<ParticleEmitter>& emitters, const Frustum* view) {
    streamed = std::min(emitters.size(), capacity);
    inViewCount = 0;
    std::size_t next = 0;
    for (std::size_t e = 0; e < streamed; ++e) {
        Box puffs{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
        const ParticleEmitter& emitter = emitters[e];
        const std::size_t active = emitter.activeCount();
        for (std::size_t p = 0; p < active; ++p) {
            const Particle& particle = emitter.getParticles()[p];
            gatheredPositions[next + p] = particle.position;
            gatheredColors[next + p] = particle.color;
            puffs.min = glm::min(puffs.min, particle.position);
            puffs.max = glm::max(puffs.max, particle.position);
        }
        // Each flame keeps its own place in the buffers, however few of its particles live.
        next += ParticleEmitter::particleCount;
        puffs.min -= glm::vec3(puffReach);
        puffs.max += glm::vec3(puffReach);
        inView[e] = !emitter.hidden && (!view || !isOutside(*view, puffs)) ? 1 : 0;
        inViewCount += inView[e];
    }
    // Each run of flames in view in one upload, at the flames' own places in the buffers.
    constexpr std::size_t each = ParticleEmitter::particleCount;
    for (std::size_t first = 0; first < streamed;) {
        if (!inView[first]) {
            ++first;
            continue;
        }
        std::size_t end = first + 1;
        while (end < streamed && inView[end]) {
            ++end;
        }
        upload(positionBuffer, first * each, (end - first) * each, sizeof(glm::vec3),
               gatheredPositions.data());
        upload(colorBuffer, first * each, (end - first) * each, sizeof(glm::vec4), gatheredColors.data());
        first = end;
    }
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
        if (emitters[e].followsArmLight != carried || !inView[e]) {
            continue;
        }
        glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4,
                                          static_cast<GLsizei>(emitters[e].activeCount()),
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
