/*
 * Turns a level's triangles into a grid of standable floor spans and answers which span lies under
 * a point. The build checks its input, lets Recast rasterise and filter the triangles, then copies
 * what stays walkable into plain arrays in two passes: one numbers the spans column by column, the
 * next links them to their neighbours. Lookups rely on that numbering, since a column's spans must
 * lie side by side.
 */
#include "level/voxel_floor.h"

#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct HeightfieldDeleter {
    void operator()(rcHeightfield* field) const { rcFreeHeightField(field); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* field) const { rcFreeCompactHeightfield(field); }
};

bool isFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The small slack absorbs float error, so a quotient a hair above a whole number does not cost an
// extra cell. A real fraction still rounds up: 0.3 m over 0.2 m cells is 1.5, which gives 2.
int cellsAtLeast(float metres, float cell) {
    return static_cast<int>(std::ceil(metres / cell - 1e-4f));
}

// Here the slack works the other way: 0.2 m over 0.1 m cells stays 2 even if the division lands
// just below it.
int cellsAtMost(float metres, float cell) {
    return static_cast<int>(std::floor(metres / cell + 1e-4f));
}

} // namespace

glm::vec3 VoxelFloor::floorPoint(std::int32_t span) const {
    return {origin.x + (static_cast<float>(columnX(span)) + 0.5f) * cellSize, floorHeight[span],
            origin.z + (static_cast<float>(columnZ(span)) + 0.5f) * cellSize};
}

// Scans a square of columns clipped to the grid and keeps the span with the lowest score.
// Distances run to column centres, so with 0.2 m cells a radius under about 0.14 m can miss the
// very column the point stands over.
std::int32_t VoxelFloor::findSpan(const glm::vec3& point, float maxDrop, float radius) const {
    if (width == 0 || depth == 0 || !isFinite(point)) {
        return none;
    }
    const int cx = static_cast<int>(std::floor((point.x - origin.x) / cellSize));
    const int cz = static_cast<int>(std::floor((point.z - origin.z) / cellSize));
    const int reach = cellsAtLeast(radius, cellSize);
    std::int32_t best = none;
    float bestScore = 0.0f;
    for (int z = std::max(0, cz - reach); z <= std::min(depth - 1, cz + reach); ++z) {
        for (int x = std::max(0, cx - reach); x <= std::min(width - 1, cx + reach); ++x) {
            const int column = z * width + x;
            for (std::uint32_t i = 0; i < columnCount[column]; ++i) {
                const auto span = static_cast<std::int32_t>(columnFirst[column] + i);
                const float drop = point.y - floorHeight[span];
                // A positive drop means the floor is below the point; floors up to 0.5 m above it
                // still count.
                if (drop > maxDrop || drop < -0.5f) {
                    continue;
                }
                const glm::vec3 p = floorPoint(span);
                const float across = glm::length(glm::vec2(p.x - point.x, p.z - point.z));
                if (across > radius) {
                    continue;
                }
                // Sideways distance outweighs height ten to one: a floor 1 m below in the same
                // place scores 0.1, as much as one level with the point but 0.1 m aside. On a tie
                // the span found first stays.
                const float score = across + 0.1f * std::fabs(drop);
                if (best == none || score < bestScore) {
                    best = span;
                    bestScore = score;
                }
            }
        }
    }
    return best;
}

bool buildVoxelFloor(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices,
                     const VoxelFloorSettings& settings, VoxelFloor& grid, std::string& error) {
    // Every failure below returns before the grid is filled, so a failed build leaves it empty and
    // findSpan answers `none`.
    grid = VoxelFloor{};
    const std::size_t triangleCount = indices.size() / 3;
    if (positions.empty() || triangleCount == 0) {
        error = "the level has no triangles";
        return false;
    }
    for (const glm::vec3& p : positions) {
        if (!isFinite(p)) {
            error = "the level has a corner that is not a number";
            return false;
        }
    }
    std::vector<int> triangles(triangleCount * 3);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (indices[i] >= positions.size()) {
            error = "the level has a triangle corner out of range";
            return false;
        }
        triangles[i] = static_cast<int>(indices[i]);
    }
    static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "positions are read as packed floats");
    const float* vertices = &positions[0].x;
    const int vertexCount = static_cast<int>(positions.size());
    const int trianglesInt = static_cast<int>(triangleCount);

    float boundsMin[3], boundsMax[3];
    rcCalcBounds(vertices, vertexCount, boundsMin, boundsMax);
    // Beyond 800 m a side (or in height, where Recast's spans end) a level is no cave a player walks
    // in 180 s; checked before the sizes become cell counts, which could not hold them.
    const float maxExtent = 800.0f;
    // Written as a negated "within limits" so that a NaN extent is refused too.
    if (!(boundsMax[0] - boundsMin[0] <= maxExtent && boundsMax[1] - boundsMin[1] <= maxExtent &&
          boundsMax[2] - boundsMin[2] <= maxExtent)) {
        error = "the level is too large to voxelise";
        return false;
    }
    int width = 0, depth = 0;
    // Recast rounds to the nearest cell, so an extent under half a cell, such as a single upright
    // wall's thickness, gives zero columns.
    rcCalcGridSize(boundsMin, boundsMax, settings.cellSize, &width, &depth);
    if (width <= 0 || depth <= 0) {
        error = "the level has no floor plan to voxelise";
        return false;
    }

    rcContext context(false);
    // Each rounding errs on the strict side: by default 36 cells of headroom, a climb of 2 and an
    // erosion of 2, which is 0.4 m for a 0.3 m clearance.
    const int headroom = cellsAtLeast(settings.headroom, settings.cellHeight);
    const int climb = cellsAtMost(settings.stepHeight, settings.cellHeight);
    const int erosion = cellsAtLeast(settings.wallClearance, settings.cellSize);
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, width, depth, boundsMin, boundsMax,
                                       settings.cellSize, settings.cellHeight)) {
        error = "out of memory for the level's voxels";
        return false;
    }
    // Zero is RC_NULL_AREA. Recast marks just the triangles within the slope limit; steeper ones
    // are still rasterised, as solid that blocks the way.
    std::vector<unsigned char> areas(triangleCount, 0);
    rcMarkWalkableTriangles(&context, settings.maxSlopeDegrees, vertices, vertexCount, triangles.data(),
                            trianglesInt, areas.data());
    if (!rcRasterizeTriangles(&context, vertices, vertexCount, triangles.data(), areas.data(), trianglesInt,
                              *solid, climb)) {
        error = "the level's triangles could not be voxelised";
        return false;
    }
    // This filter can make spans walkable again, so it runs before the two that rule spans out;
    // run last, it could bring back ledges.
    rcFilterLowHangingWalkableObstacles(&context, climb, *solid);
    rcFilterLedgeSpans(&context, headroom, climb, *solid);
    rcFilterWalkableLowHeightSpans(&context, headroom, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, headroom, climb, *solid, *compact)) {
        error = "out of memory for the level's walkable floor";
        return false;
    }
    solid.reset();
    // Erosion nulls the areas near walls and edges but leaves their spans in the compact field,
    // hence the renumbering below.
    if (erosion > 0 && !rcErodeWalkableArea(&context, erosion, *compact)) {
        error = "out of memory for the level's walkable floor";
        return false;
    }

    // Only walkable spans are kept, renumbered in column order.
    const rcCompactHeightfield& field = *compact;
    std::vector<std::int32_t> renumbered(static_cast<std::size_t>(field.spanCount), VoxelFloor::none);
    grid.width = width;
    grid.depth = depth;
    grid.cellSize = field.cs;
    grid.origin = glm::vec3(field.bmin[0], field.bmin[1], field.bmin[2]);
    grid.columnFirst.assign(static_cast<std::size_t>(width) * depth, 0);
    grid.columnCount.assign(static_cast<std::size_t>(width) * depth, 0);
    // Going column by column keeps each column's spans contiguous. If four spans are kept so far
    // and a column holds spans 5, 6 and 7 with 6 eroded, then 5 becomes 4 and 7 becomes 5.
    for (int column = 0; column < width * depth; ++column) {
        const rcCompactCell& cell = field.cells[column];
        grid.columnFirst[column] = static_cast<std::uint32_t>(grid.floorHeight.size());
        for (unsigned i = cell.index, end = cell.index + cell.count; i < end; ++i) {
            if (field.areas[i] == RC_NULL_AREA) {
                continue;
            }
            renumbered[i] = static_cast<std::int32_t>(grid.floorHeight.size());
            grid.spanColumn.push_back(column);
            grid.floorHeight.push_back(field.bmin[1] + static_cast<float>(field.spans[i].y) * field.ch);
            ++grid.columnCount[column];
        }
    }
    grid.neighbours.assign(grid.floorHeight.size() * 4, VoxelFloor::none);
    // A second pass is needed because a neighbour may sit in a later column, which has no new
    // numbers until the first pass ends.
    for (int column = 0; column < width * depth; ++column) {
        const rcCompactCell& cell = field.cells[column];
        const int x = column % width, z = column / width;
        for (unsigned i = cell.index, end = cell.index + cell.count; i < end; ++i) {
            if (renumbered[i] == VoxelFloor::none) {
                continue;
            }
            for (int direction = 0; direction < 4; ++direction) {
                const int connection = rcGetCon(field.spans[i], direction);
                if (connection == RC_NOT_CONNECTED) {
                    continue;
                }
                const int nx = x + rcGetDirOffsetX(direction), nz = z + rcGetDirOffsetY(direction);
                // The connection is a position within the neighbouring column, not a span index,
                // so that column's first index is added. Recast connects spans inside the grid
                // alone, which keeps nx and nz in range.
                const unsigned other = field.cells[nz * width + nx].index + static_cast<unsigned>(connection);
                // An eroded neighbour was never renumbered, so its entry is `none` and the way
                // reads as closed.
                grid.neighbours[static_cast<std::size_t>(renumbered[i]) * 4 + direction] = renumbered[other];
            }
        }
    }
    return true;
}
