/*
 * Stores a float colour in one RGBA pixel of an Image as bytes.
 */
#include "level/scene_file.h"

#include <algorithm>
#include <cmath>

namespace {
unsigned char toByte(float value) {
    // Clamps first, then rounds: 0.5 gives 127.5 and becomes 128.
    return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}
} // namespace

void Image::set(int x, int y, const glm::vec3& rgb, float alpha) {
    unsigned char* p = at(x, y);
    p[0] = toByte(rgb.r);
    p[1] = toByte(rgb.g);
    p[2] = toByte(rgb.b);
    p[3] = toByte(alpha);
}
