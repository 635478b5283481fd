#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstddef>

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec4 color{0.0f};
    float life = 0.0f;
    float maxLife = 0.0f;
};

// A small flame: 300 tiny squares that rise from a point, drift, fade and are reborn. Only the
// simulation: the renderer streams the particles into its own buffers.
class ParticleEmitter {
public:
    static constexpr std::size_t particleCount = 300;

    // Reseeds rand() with the current time, then gives every particle a birth.
    ParticleEmitter(const glm::vec3& origin, bool followsArmLight);

    // Later births happen around the new point; living particles stay where they are.
    void setOrigin(const glm::vec3& position) { origin = position; }
    // Moves the birth point and every living particle with it, so a flame carried in the hand stays
    // on its wick however the hand moves; they still rise and drift as the flame's own motion.
    void carryTo(const glm::vec3& position);
    const glm::vec3& getOrigin() const { return origin; }

    // Moves every particle by dt seconds, fades it, and rebirths those whose life has run out.
    void update(float dt);
    const std::array<Particle, particleCount>& getParticles() const { return particles; }

    // The light named "ArmLight" owns this flame: it moves with the lamp on the player's arm.
    bool followsArmLight;

private:
    void birth(Particle& particle) const;

    std::array<Particle, particleCount> particles;
    glm::vec3 origin;
};
