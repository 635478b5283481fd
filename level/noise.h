#pragma once

#include <glm/glm.hpp>

#include <cstdint>

// Seeded gradient noise with our own integer hash, so the same seed gives the same cave on every
// machine and standard library.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : seed(seed) {}

    // Smooth noise in about [-1, 1] with one feature per unit.
    float gradient(const glm::vec3& p) const;
    // Sum of octaves, each at twice the frequency and half the amplitude of the one before.
    float fractal(const glm::vec3& p, int octaves) const;

private:
    std::uint32_t hash(int x, int y, int z) const;
    std::uint32_t seed;
};

// Uniform in [0, 1) from any integer key: a deterministic stand-in for a random draw.
float hashUnit(std::uint32_t key);
std::uint32_t mixBits(std::uint32_t value);

// A tiny deterministic random sequence (for rubble, jitter, scatter).
class Sequence {
public:
    explicit Sequence(std::uint32_t seed) : state(seed) {}
    float next(); // [0, 1)
    float range(float low, float high) { return low + (high - low) * next(); }

private:
    std::uint32_t state;
};
