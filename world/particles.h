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

// A flame burns with every particle; a key's glint with a handful of short-lived specks that hang
// around it instead of rising.
enum class EmitterStyle { Flame, Glint };

// A small flame: 300 tiny squares that rise from a point, drift, fade and are reborn. Only the
// simulation: the renderer streams the particles into its own buffers.
class ParticleEmitter {
public:
    static constexpr std::size_t particleCount = 300;
    static constexpr std::size_t glintCount = 12;

    // Reseeds rand() with the current time, then gives every particle a birth.
    ParticleEmitter(const glm::vec3& origin, bool followsArmLight);
    // A glint draws from its own numbers, so the flames' sequence of rand() stays as it was.
    ParticleEmitter(const glm::vec3& origin, EmitterStyle style);

    // Later births happen around the new point; living particles stay where they are.
    void setOrigin(const glm::vec3& position) { origin = position; }
    // Moves the birth point and every living particle with it, so a flame carried in the hand stays
    // on its wick however the hand moves; they still rise and drift as the flame's own motion.
    void carryTo(const glm::vec3& position);
    const glm::vec3& getOrigin() const { return origin; }

    // Moves every particle by dt seconds, fades it, and rebirths those whose life has run out.
    void update(float dt);
    const std::array<Particle, particleCount>& getParticles() const { return particles; }
    // The particles that live: the first ones of getParticles(); the rest are never drawn.
    std::size_t activeCount() const { return style == EmitterStyle::Glint ? glintCount : particleCount; }
    EmitterStyle getStyle() const { return style; }

    // A hidden emitter is neither simulated nor drawn (a key's glint once the key is taken).
    bool hidden = false;

    // The light named "ArmLight" owns this flame: it moves with the lamp on the player's arm.
    bool followsArmLight;

private:
    void birth(Particle& particle) const;
    void birthGlint(Particle& particle);

    std::array<Particle, particleCount> particles;
    glm::vec3 origin;
    EmitterStyle style = EmitterStyle::Flame;
    unsigned glintSeed = 0x9e3779b9U;
};
