/*
 * Turns a coarse mask of lit blocks into clip-space triangles that cover what a blur has to
 * redraw. resize sizes the buffers and forgets the past, and has to come before update. Each
 * update grows the mask into lit, joins it with lastLit into drawn, and writes one rectangle for
 * each horizontal run of drawn cells in a row. lastLit carries over between calls, so the result
 * depends on the call before.
 */
#include "render/blur_regions.h"

#include <algorithm>

// A size of 0 or less counts as one pixel, so there is at least one cell. 100 pixels give (100 +
// 15) / 16 = 6 cells.
void BlurRegions::resize(int width, int height) {
    columnCount = cellsFor(std::max(1, width));
    rowCount = cellsFor(std::max(1, height));
    const size_t cells = static_cast<size_t>(columnCount) * rowCount;
    lit.assign(cells, 0);
    lastLit.assign(cells, 0);
    across.assign(cells, 0);
    drawn.assign(cells, 0);
    // At most one run for every two cells of a row, six corners of two floats each.
    corners.assign(static_cast<size_t>(rowCount) * ((columnCount + 1) / 2) * 12, 0.0f);
}

// Grows in two steps, along rows and then along columns, which gives the full square around a cell
// with fewer writes. A cell at column 3, row 3 fills columns 1 to 5 of across, then rows 1 to 5 of
// lit. The used counts must not exceed the buffers' own.
void BlurRegions::grow(const std::uint8_t* mask, int stride, int usedColumns, int usedRows) {
    std::fill(across.begin(), across.end(), 0);
    std::fill(lit.begin(), lit.end(), 0);
    for (int row = 0; row < usedRows; ++row) {
        for (int column = 0; column < usedColumns; ++column) {
            if (mask[row * stride + column] == 0) {
                continue;
            }
            const int first = std::max(0, column - reachInCells);
            const int last = std::min(columnCount - 1, column + reachInCells);
            std::fill(&across[row * columnCount + first], &across[row * columnCount + last] + 1, 1);
        }
    }
    for (int row = 0; row < usedRows; ++row) {
        const int first = std::max(0, row - reachInCells);
        const int last = std::min(rowCount - 1, row + reachInCells);
        // All columns are walked, as the first step may have spread light past usedColumns.
        for (int column = 0; column < columnCount; ++column) {
            if (across[row * columnCount + column] == 0) {
                continue;
            }
            for (int target = first; target <= last; ++target) {
                lit[target * columnCount + column] = 1;
            }
        }
    }
}

int BlurRegions::update(const std::uint8_t* mask, int stride, int viewportWidth, int viewportHeight) {
    // Returns before lastLit is touched, so the old glow is still due for overwriting at the next
    // usable viewport.
    if (columnCount == 0 || viewportWidth <= 0 || viewportHeight <= 0) {
        return 0;
    }
    grow(mask, stride, std::min(cellsFor(viewportWidth), columnCount),
         std::min(cellsFor(viewportHeight), rowCount));
    for (size_t cell = 0; cell < drawn.size(); ++cell) {
        drawn[cell] = lit[cell] | lastLit[cell];
    }
    // Only this frame's cells are kept, not the union; otherwise a cell once lit would be drawn
    // for ever. The stale cells now in lit are cleared by the next grow.
    lastLit.swap(lit);

    const float toClipX = 2.0f / static_cast<float>(viewportWidth);
    const float toClipY = 2.0f / static_cast<float>(viewportHeight);
    int count = 0;
    for (int row = 0; row < rowCount; ++row) {
        const int top = std::min((row + 1) * blockSize, viewportHeight);
        const int bottom = row * blockSize;
        // Ends the rows when the viewport is smaller than the buffers. At height 40, row 2 covers
        // 32 to 40 and row 3 would start at 48.
        if (bottom >= top) {
            break;
        }
        const std::uint8_t* cells = &drawn[row * columnCount];
        for (int column = 0; column < columnCount;) {
            if (cells[column] == 0) {
                ++column;
                continue;
            }
            int end = column;
            while (end < columnCount && cells[end] != 0) {
                ++end;
            }
            const int left = column * blockSize;
            const int right = std::min(end * blockSize, viewportWidth);
            column = end;
            if (left >= right) {
                break;
            }
            // With a viewport 160 wide, pixel 32 becomes 32 * 2 / 160 - 1 = -0.6.
            const float x0 = left * toClipX - 1.0f;
            const float x1 = right * toClipX - 1.0f;
            const float y0 = bottom * toClipY - 1.0f;
            const float y1 = top * toClipY - 1.0f;
            const float rectangle[12] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
            std::copy(rectangle, rectangle + 12, &corners[count * 2]);
            count += 6;
        }
    }
    return count;
}
