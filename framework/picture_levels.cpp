/*
 * Builds a mipmap chain by repeated averaging: smallerPictureLevels halves the given picture, then
 * halves each result until one pixel is left. Each halving adds the parent's channel values into a
 * sum per target pixel, counts the contributions and divides.
 */
#include "framework/picture_levels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

PictureLevel halved(int width, int height, const unsigned char* rgba) {
    PictureLevel level;
    level.width = std::max(1, width / 2);
    level.height = std::max(1, height / 2);
    const std::size_t pixels = static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height);
    std::vector<std::uint32_t> sums(4 * pixels, 0);
    std::vector<std::uint32_t> counts(pixels, 0);
    for (int y = 0; y < height; ++y) {
        // With a height of 5 the level has 2 rows, and y = 4 maps to 4 / 2 = 2, past the end; the
        // clamp puts it in row 1, which then averages three rows.
        const int toY = std::min(y / 2, level.height - 1);
        for (int x = 0; x < width; ++x) {
            const int toX = std::min(x / 2, level.width - 1);
            const std::size_t to = static_cast<std::size_t>(toY) * static_cast<std::size_t>(level.width) +
                                   static_cast<std::size_t>(toX);
            const unsigned char* from =
                rgba + 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x));
            for (std::size_t c = 0; c < 4; ++c) {
                sums[4 * to + c] += from[c];
            }
            ++counts[to];
        }
    }
    level.rgba.resize(4 * pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            // Adding half the count rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4
            // = 2. Each target pixel receives at least one source pixel, so the count is not zero.
            level.rgba[4 * i + c] = static_cast<unsigned char>((sums[4 * i + c] + counts[i] / 2) / counts[i]);
        }
    }
    return level;
}

} // namespace

std::vector<PictureLevel> smallerPictureLevels(int width, int height, const unsigned char* rgba) {
    std::vector<PictureLevel> levels;
    if (width <= 0 || height <= 0 || rgba == nullptr) {
        return levels;
    }
    while (width > 1 || height > 1) {
        const unsigned char* parent = levels.empty() ? rgba : levels.back().rgba.data();
        PictureLevel next = halved(width, height, parent);
        width = next.width;
        height = next.height;
        levels.push_back(std::move(next));
    }
    return levels;
}
