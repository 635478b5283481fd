// Where the bloom's passes run: the lit cells of the mask, grown by the blur's reach, and last
// frame's, as rectangles in the blur viewport's clip space.
#include "render/blur_regions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Cells = std::vector<std::uint8_t>;

// Which blur pixels the rectangles cover (row by row), each counted once per rectangle over it.
std::vector<int> coverage(const BlurRegions& regions, int corners, int width, int height) {
    std::vector<int> covered(static_cast<size_t>(width) * height, 0);
    for (int first = 0; first < corners; first += 6) {
        const float* corner = regions.vertices() + first * 2;
        // Two triangles of one axis-aligned rectangle: corners 0 and 2 are opposite.
        const float x0 = std::min(corner[0], corner[4]), x1 = std::max(corner[0], corner[4]);
        const float y0 = std::min(corner[1], corner[5]), y1 = std::max(corner[1], corner[5]);
        EXPECT_GE(x0, -1.0f);
        EXPECT_LE(x1, 1.0f);
        EXPECT_GE(y0, -1.0f);
        EXPECT_LE(y1, 1.0f);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Pixel centres, as the rasteriser samples them.
                const float cx = (x + 0.5f) * 2.0f / width - 1.0f;
                const float cy = (y + 0.5f) * 2.0f / height - 1.0f;
                if (cx > x0 && cx < x1 && cy > y0 && cy < y1) {
                    ++covered[y * width + x];
                }
            }
        }
    }
    return covered;
}

// The cells within reach of a lit one, from the mask alone.
Cells grownByHand(const Cells& mask, int columns, int rows) {
    Cells grown(mask.size(), 0);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            for (int dy = -BlurRegions::reachInCells; dy <= BlurRegions::reachInCells; ++dy) {
                for (int dx = -BlurRegions::reachInCells; dx <= BlurRegions::reachInCells; ++dx) {
                    const int y = row + dy, x = column + dx;
                    if (y >= 0 && y < rows && x >= 0 && x < columns && mask[y * columns + x]) {
                        grown[row * columns + column] = 1;
                    }
                }
            }
        }
    }
    return grown;
}

TEST(BlurRegions, ALitCellIsBlurredWithinReachAndOnceMoreAfterItGoesDark) {
    BlurRegions regions;
    regions.resize(200, 120); // 13 × 8 cells, the last ones partly outside
    ASSERT_EQ(regions.columns(), 13);
    ASSERT_EQ(regions.rows(), 8);
    Cells mask(13 * 8, 0);
    mask[3 * 13 + 12] = 255; // the right edge: growth stops at the border

    int corners = regions.update(mask.data(), 13, 200, 120);
    std::vector<int> covered = coverage(regions, corners, 200, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool near = x >= 10 * 16 && y >= 1 * 16 && y < 6 * 16;
            ASSERT_EQ(covered[y * 200 + x], near ? 1 : 0) << x << "," << y;
        }
    }

    // Dark now: last frame's glow is drawn over once, then nothing.
    const Cells dark(13 * 8, 0);
    corners = regions.update(dark.data(), 13, 200, 120);
    EXPECT_EQ(coverage(regions, corners, 200, 120), covered);
    EXPECT_EQ(regions.update(dark.data(), 13, 200, 120), 0);
}

TEST(BlurRegions, RandomMasksAreCoveredExactlyOnceWithinTheViewport) {
    // Targets of 200 × 120 blur pixels; a scene drawn smaller uses their corner.
    struct Case {
        int viewportWidth, viewportHeight;
        double lit; // chance of a lit cell
    };
    const Case cases[] = {{200, 120, 0.02}, {200, 120, 0.3}, {131, 70, 0.05}, {16, 16, 0.5}, {1, 1, 1.0}};
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewportWidth) + " x " + std::to_string(c.viewportHeight));
        BlurRegions regions;
        regions.resize(200, 120);
        const int columns = BlurRegions::cellsFor(c.viewportWidth);
        const int rows = BlurRegions::cellsFor(c.viewportHeight);
        std::bernoulli_distribution lit(c.lit);
        Cells lastGrown(static_cast<size_t>(columns) * rows, 0);
        for (int frame = 0; frame < 6; ++frame) {
            // Padded rows, as a driver may hand them back.
            const int stride = columns + 3;
            Cells padded(static_cast<size_t>(stride) * rows, 7);
            Cells mask(static_cast<size_t>(columns) * rows, 0);
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column) {
                    mask[row * columns + column] = lit(random) ? 255 : 0;
                    padded[row * stride + column] = mask[row * columns + column];
                }
            }
            const int corners = regions.update(padded.data(), stride, c.viewportWidth, c.viewportHeight);
            ASSERT_LE(corners, regions.maxVertices());
            const Cells grown = grownByHand(mask, columns, rows);
            const std::vector<int> covered = coverage(regions, corners, c.viewportWidth, c.viewportHeight);
            for (int y = 0; y < c.viewportHeight; ++y) {
                for (int x = 0; x < c.viewportWidth; ++x) {
                    const int cell = (y / 16) * columns + x / 16;
                    const int expected = grown[cell] || lastGrown[cell] ? 1 : 0;
                    ASSERT_EQ(covered[y * c.viewportWidth + x], expected)
                        << "frame " << frame << " at " << x << "," << y;
                }
            }
            lastGrown = grown;
        }
    }
}

TEST(BlurRegions, TheWorstMaskFitsTheCornersSetAside) {
    // Every other cell lit leaves no gaps once grown; every fifth one neither. The most runs come
    // from last frame's and this frame's cells together, and still fit.
    BlurRegions regions;
    regions.resize(1300, 800);
    const int columns = regions.columns(), rows = regions.rows();
    for (int spacing : {1, 2, 5, 6, 7}) {
        Cells mask(static_cast<size_t>(columns) * rows, 0);
        for (int cell = 0; cell < columns * rows; cell += spacing) {
            mask[cell] = 1;
        }
        EXPECT_LE(regions.update(mask.data(), columns, 1300, 800), regions.maxVertices()) << spacing;
    }
}

} // namespace
