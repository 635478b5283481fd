#pragma once

#include <cstdint>
#include <vector>

// Where the bloom's blur has anything to do. Most of a cave frame has no light above the bloom
// threshold, and a blur of darkness is darkness, so the passes only need to run near the light.
// A mask with one cell per block of blur pixels (non-zero where the bright image has light) is
// grown by how far the ten passes can carry light; the cells lit now or in the last frame become
// rectangles for the passes (last frame's, so their old glow is overwritten with darkness).
class BlurRegions {
public:
    static constexpr int blockSize = 16; // blur pixels per mask cell, each way
    // Each pass carries light at most 4 pixels along its own axis, the first one 5 (it also
    // rescales the scene's bright image): 5 + 4 × 4 = 21 pixels each way after ten passes, and two
    // cells reach at least 32.
    static constexpr int reachInCells = 2;

    static int cellsFor(int pixels) { return (pixels + blockSize - 1) / blockSize; }

    // For blur targets of `width` × `height` pixels; everything starts dark. Allocates.
    void resize(int width, int height);

    int columns() const { return columnCount; }
    int rows() const { return rowCount; }
    // The most corners `update` can write (two triangles per rectangle).
    int maxVertices() const { return static_cast<int>(corners.size() / 2); }

    // `mask` holds cellsFor(viewportHeight) rows of cellsFor(viewportWidth) cells, `stride` bytes
    // apart. Writes the rectangles to draw as triangles in the clip space of that viewport (x, y
    // per corner) and returns how many corners there are. Allocates nothing.
    int update(const std::uint8_t* mask, int stride, int viewportWidth, int viewportHeight);
    const float* vertices() const { return corners.data(); }

private:
    void grow(const std::uint8_t* mask, int stride, int usedColumns, int usedRows);

    int columnCount = 0;
    int rowCount = 0;
    std::vector<std::uint8_t> lit;     // this frame's cells, grown by the reach
    std::vector<std::uint8_t> lastLit; // the previous frame's
    std::vector<std::uint8_t> across;  // the mask grown along rows only
    std::vector<std::uint8_t> drawn;   // lit or lastLit
    std::vector<float> corners;
};
