#include "world/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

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
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (Particle& particle : particles) {
        birth(particle);
    }
}

ParticleEmitter::ParticleEmitter(const glm::vec3& origin, EmitterStyle style)
    : followsArmLight(false), origin(origin), style(style) {
    glintSeed ^= static_cast<unsigned>(std::hash<float>{}(origin.x + 7.0f * origin.z));
    for (std::size_t i = 0; i < activeCount(); ++i) {
        birthGlint(particles[i]);
        // Spread over their lives from the start, so the specks never flash up together.
        particles[i].life *= static_cast<float>(i + 1) / static_cast<float>(activeCount());
    }
}

void ParticleEmitter::birthGlint(Particle& particle) {
    const auto draw = [this](float low, float high) {
        glintSeed = glintSeed * 1664525U + 1013904223U;
        return low + (high - low) * static_cast<float>(glintSeed >> 8) / 16777215.0f;
    };
    // Around the key and a little above it, hanging almost still.
    particle.position = origin + glm::vec3(draw(-0.25f, 0.25f), draw(0.0f, 0.35f), draw(-0.25f, 0.25f));
    particle.velocity = glm::vec3(draw(-0.03f, 0.03f), draw(0.02f, 0.12f), draw(-0.03f, 0.03f));
    particle.life = draw(0.35f, 0.8f);
    particle.maxLife = particle.life;
    particle.color = glm::vec4(1.0f, 0.86f, 0.45f, 1.0f);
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

void ParticleEmitter::carryTo(const glm::vec3& position) {
    const glm::vec3 shift = position - origin;
    if (!std::isfinite(shift.x) || !std::isfinite(shift.y) || !std::isfinite(shift.z)) {
        return;
    }
    for (Particle& particle : particles) {
        particle.position += shift;
    }
    origin = position;
}

void ParticleEmitter::update(float dt) {
    if (!std::isfinite(dt) || hidden) {
        return;
    }
    if (style == EmitterStyle::Glint) {
        for (std::size_t i = 0; i < activeCount(); ++i) {
            Particle& particle = particles[i];
            particle.position += particle.velocity * dt;
            particle.life -= dt;
            particle.color.a = std::clamp(particle.life / particle.maxLife, 0.0f, 1.0f);
            if (particle.life <= 0.0f) {
                birthGlint(particle);
            }
        }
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
