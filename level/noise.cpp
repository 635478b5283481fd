/*
 * Turns integer keys and points in space into repeatable pseudo-random values. The random sequence
 * and the gradient noise both rest on one bit mixer, which works in unsigned 32-bit arithmetic,
 * where overflow wraps by definition. The noise keeps nothing but its seed, so a point's value
 * doesn't depend on earlier calls, while a sequence moves its state on with each draw.
 */
#include "level/noise.h"

#include <cmath>

std::uint32_t mixBits(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

// The shift leaves 24 bits, which a float holds exactly, so the largest result is 16777215 /
// 16777216 and rounding can't lift it to 1.
float hashUnit(std::uint32_t key) {
    return static_cast<float>(mixBits(key) >> 8) * (1.0f / 16777216.0f);
}

// The state passes through all 2^32 values before it repeats, but its low bits have short cycles,
// so it is mixed before use.
float Sequence::next() {
    state = state * 1664525U + 1013904223U;
    return hashUnit(state);
}

std::uint32_t Noise::hash(int x, int y, int z) const {
    std::uint32_t h = seed;
    h = mixBits(h ^ static_cast<std::uint32_t>(x) * 0x8da6b343U);
    h = mixBits(h ^ static_cast<std::uint32_t>(y) * 0xd8163841U);
    h = mixBits(h ^ static_cast<std::uint32_t>(z) * 0xcb1ab31fU);
    return h;
}

namespace {

// The twelve edge directions of a cube: evenly spread, no preferred axis.
const float gradients[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a crease.
float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

} // namespace

float Noise::gradient(const glm::vec3& p) const {
    // Floor, not a plain cast, keeps cells whole below zero: -0.25 falls in cell -1 with f = 0.75.
    const glm::vec3 base = glm::floor(p);
    const int ix = static_cast<int>(base.x), iy = static_cast<int>(base.y), iz = static_cast<int>(base.z);
    const glm::vec3 f = p - base;
    // hash() one axis at a time, each partial hash shared by the corners that share it: the same
    // values as hashing every corner on its own.
    std::uint32_t alongX[2], alongXY[4];
    for (int cx = 0; cx < 2; ++cx)
        alongX[cx] = mixBits(seed ^ static_cast<std::uint32_t>(ix + cx) * 0x8da6b343U);
    for (int c = 0; c < 4; ++c)
        alongXY[c] = mixBits(alongX[c & 1] ^ static_cast<std::uint32_t>(iy + (c >> 1)) * 0xd8163841U);
    float corner[8];
    for (int c = 0; c < 8; ++c) {
        const int cx = c & 1, cy = (c >> 1) & 1, cz = (c >> 2) & 1;
        const std::uint32_t h = mixBits(alongXY[c & 3] ^ static_cast<std::uint32_t>(iz + cz) * 0xcb1ab31fU);
        const float* g = gradients[h % 12U];
        corner[c] = g[0] * (f.x - static_cast<float>(cx)) + g[1] * (f.y - static_cast<float>(cy)) +
                    g[2] * (f.z - static_cast<float>(cz));
    }
    const float u = fade(f.x), v = fade(f.y), w = fade(f.z);
    const float x00 = corner[0] + u * (corner[1] - corner[0]);
    const float x10 = corner[2] + u * (corner[3] - corner[2]);
    const float x01 = corner[4] + u * (corner[5] - corner[4]);
    const float x11 = corner[6] + u * (corner[7] - corner[6]);
    const float y0 = x00 + v * (x10 - x00);
    const float y1 = x01 + v * (x11 - x01);
    return y0 + w * (y1 - y0);
}

// The sum isn't scaled back: three octaves weigh 1 + 0.5 + 0.25 = 1.75, and zero octaves give 0.
float Noise::fractal(const glm::vec3& p, int octaves) const {
    float sum = 0.0f, amplitude = 1.0f, frequency = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // Offset each octave so the lattice points of different octaves never line up.
        sum += amplitude * gradient(p * frequency + glm::vec3(17.31f, 5.77f, 11.13f) * static_cast<float>(i));
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum;
}
