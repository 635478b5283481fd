#include "world/particles.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

constexpr float quadCorners[] = {
    -0.04f, -0.04f, 0.0f, //
    0.04f,  -0.04f, 0.0f, //
    -0.04f, 0.04f,  0.0f, //
    0.04f,  0.04f,  0.0f,
};

const glm::vec4 flameColor(1.0f, 193.0f / 255.0f, 16.0f / 255.0f, 1.0f);

// The flame's numbers are tuned for draws in [0, 32767]; glibc's rand() reaches much higher, and its
// range is a whole multiple of 32768, so keeping the low 15 bits stays uniform.
int draw15() {
    return std::rand() % 32768;
}

float offsetDraw() {
    return (static_cast<float>(draw15()) / 32767.0f * 2.0f - 1.0f) * 0.1f;
}

} // namespace

ParticleEmitter::ParticleEmitter(const glm::vec3& origin, bool followsArmLight)
    : followsArmLight(followsArmLight), origin(origin) {
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);

    glGenBuffers(1, &quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quadCorners), quadCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenBuffers(1, &positionBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, positionBuffer);
    glBufferData(GL_ARRAY_BUFFER, particleCount * 3 * sizeof(float), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(1, 1);

    glGenBuffers(1, &colorBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glBufferData(GL_ARRAY_BUFFER, particleCount * 4 * sizeof(float), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glVertexAttribDivisor(2, 1);

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (Particle& particle : particles) {
        birth(particle);
    }
}

ParticleEmitter::~ParticleEmitter() {
    if (vertexArray != 0) {
        glDeleteBuffers(1, &quadBuffer);
        glDeleteBuffers(1, &positionBuffer);
        glDeleteBuffers(1, &colorBuffer);
        glDeleteVertexArrays(1, &vertexArray);
    }
}

void ParticleEmitter::birth(Particle& particle) const {
    // Seven draws in a fixed order: offset z, y, x, then velocity z, y, x, then life.
    const float offsetZ = offsetDraw();
    const float offsetY = offsetDraw();
    const float offsetX = offsetDraw();
    particle.position = origin + glm::vec3(offsetX, offsetY, offsetZ);

    const float velocityZ = static_cast<float>(draw15() % 100 - 50) / 300.0f;
    const float velocityY = static_cast<float>(draw15() % 50) / 100.0f + 1.0f;
    const float velocityX = static_cast<float>(draw15() % 100 - 50) / 300.0f;
    particle.velocity = glm::vec3(velocityX, velocityY, velocityZ);

    particle.life = static_cast<float>(draw15() % 100) / 100.0f + 0.2f;
    particle.maxLife = particle.life;
    particle.color = flameColor;
}

void ParticleEmitter::update(float dt) {
    if (!std::isfinite(dt)) {
        return;
    }
    for (Particle& particle : particles) {
        particle.position += particle.velocity * dt;
        particle.life -= dt;
        float alpha = particle.life / particle.maxLife;
        particle.color.a = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
        if (particle.life <= 0.0f) {
            birth(particle);
        }
    }
}

void ParticleEmitter::draw() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vertexArray);

    for (std::size_t i = 0; i < particleCount; ++i) {
        gatheredPositions[i] = particles[i].position;
        gatheredColors[i] = particles[i].color;
    }
    glBindBuffer(GL_ARRAY_BUFFER, positionBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(gatheredPositions), gatheredPositions.data());
    glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(gatheredColors), gatheredColors.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particleCount));
    glBindVertexArray(0);
}
