#pragma once

#include <GL/glew.h>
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

// A small flame: 300 tiny squares that rise from a point, drift, fade and are reborn. The CPU moves
// them; every draw streams their positions and colours into buffers made once, for one instanced draw.
class ParticleEmitter {
public:
    static constexpr std::size_t particleCount = 300;

    // Needs a current GL context. Reseeds rand() with the current time, then gives every particle a birth.
    ParticleEmitter(const glm::vec3& origin, bool followsArmLight);
    ~ParticleEmitter();

    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Later births happen around the new point; living particles stay where they are.
    void setOrigin(const glm::vec3& position) { origin = position; }
    const glm::vec3& getOrigin() const { return origin; }

    // Moves every particle by dt seconds, fades it, and rebirths those whose life has run out.
    void update(float dt);
    // Draws all particles with the program that is current (the particles shader). Leaves blending on.
    void draw();

    const std::array<Particle, particleCount>& getParticles() const { return particles; }
    GLuint getVertexArray() const { return vertexArray; }

    // The light named "ArmLight" owns this flame: it moves with the lamp on the player's arm.
    const bool followsArmLight;

private:
    void birth(Particle& particle) const;

    GLuint vertexArray = 0;
    GLuint quadBuffer = 0;
    GLuint positionBuffer = 0;
    GLuint colorBuffer = 0;
    std::array<Particle, particleCount> particles;
    glm::vec3 origin;
    // Staging for the per-draw upload, kept here so drawing never allocates.
    std::array<glm::vec3, particleCount> gatheredPositions;
    std::array<glm::vec4, particleCount> gatheredColors;
    static_assert(sizeof(glm::vec3) == 3 * sizeof(float) && sizeof(glm::vec4) == 4 * sizeof(float),
                  "the instance buffers are tightly packed floats");
};
