/*
 * Turns the cave's distance field into a plan grid of floor heights, clearances and route flags,
 * then finds walks on it. measureFloor has to fill the WalkGrid first; findPath searches its
 * flagged cells from a point towards a target, and straighten thins the resulting chain of cell
 * centres using the same grid. Both later steps only read the grid, so one measurement can serve
 * many searches. An empty path passes through straighten as an empty list.
 */
#include "level/route.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>

WalkGrid measureFloor(const CaveField& field) {
    WalkGrid grid;
    const glm::vec3 lo = field.boundsMin(), hi = field.boundsMax();
    grid.origin = glm::vec2(lo.x, lo.z);
    // The cast drops a partial cell at the far edge: an extent of 10.1 gives 40 cells of 0.25, and
    // the last 0.1 is not sampled.
    grid.nx = static_cast<int>((hi.x - lo.x) / grid.cell);
    grid.nz = static_cast<int>((hi.z - lo.z) / grid.cell);
    const std::size_t count = static_cast<std::size_t>(grid.nx) * grid.nz;
    grid.floorY.assign(count, 0.0f);
    // Cells skipped by a continue below keep this negative value, which is what marks them as
    // having no floor.
    grid.clearance.assign(count, -1.0f);
    grid.routeOk.assign(count, 0);
    const float heights[] = {0.45f, 1.1f, 1.8f, 2.5f, 3.2f, 3.6f};
    CaveField::Column column;
    for (int z = 0; z < grid.nz; ++z) {
        for (int x = 0; x < grid.nx; ++x) {
            const glm::vec2 c = grid.centre(x, z);
            field.prepareColumn(c.x, c.y, column);
            if (field.columnShape(column, 0.0f) > 12.0f)
                continue;
            const float floorY = column.floorY;
            const std::size_t i = grid.index(x, z);
            // Stored before the floor test, so a height alone does not prove that there is a
            // floor; clearance has to be checked too.
            grid.floorY[i] = floorY;
            // A floor: rock just under it and air just over it. Only these answers are wanted, so the
            // field need not tell how far the air reaches beyond them.
            if (field.columnDistance(column, floorY + 0.3f, 0.06f) >= -0.05f ||
                field.columnDistance(column, floorY - 0.3f, 0.01f) <= 0.0f)
                continue;
            float free = 1.0e6f;
            // Only whether the clearance reaches zero, the capsule's and the route's is ever asked:
            // beyond the route's it may be any larger value, and once below zero it stays there.
            for (const float h : heights) {
                free = std::min(free, -field.columnWallDistance(column, floorY + h, routeClearance + 0.01f));
                if (free < 0.0f)
                    break;
            }
            grid.clearance[i] = free;
        }
    }
    // A second pass, because each cell is compared with neighbours on all four sides, which must
    // be measured already. Cells on the grid's rim lack a neighbour and stay closed to routes.
    for (int z = 1; z + 1 < grid.nz; ++z) {
        for (int x = 1; x + 1 < grid.nx; ++x) {
            const std::size_t i = grid.index(x, z);
            if (grid.clearance[i] < routeClearance)
                continue;
            // Neighbours need only a floor, not the full route clearance. A rise of 0.06 over a
            // 0.25 cell limits the slope to about 24 percent.
            bool gentle = true;
            for (const std::size_t j :
                 {grid.index(x + 1, z), grid.index(x - 1, z), grid.index(x, z + 1), grid.index(x, z - 1)})
                gentle = gentle && grid.clearance[j] >= 0.0f &&
                         std::fabs(grid.floorY[j] - grid.floorY[i]) <= 0.06f;
            grid.routeOk[i] = gentle ? 1 : 0;
        }
    }
    return grid;
}

// An A* search over eight neighbours. The estimate is the plan distance to the target less reach,
// never below zero; it cannot exceed the walk still needed, so the first goal cell taken from the
// queue ends a shortest grid walk.
std::vector<glm::vec2> findPath(const WalkGrid& grid, const glm::vec2& from, const glm::vec3& target,
                                float reach) {
    int sx = 0, sz = 0;
    // Only a start outside the grid is refused. The start cell's own routeOk is not tested, so a
    // walk may begin close to a wall.
    if (!grid.cellOf(from, sx, sz))
        return {};
    const auto goal = [&](std::size_t i, const glm::vec2& c) {
        const glm::vec3 eye(c.x, grid.floorY[i] + player::eyeAboveFloor, c.y);
        return glm::length(eye - target) <= reach;
    };
    const std::size_t count = grid.floorY.size();
    std::vector<float> cost(count, 1.0e30f);
    // -1 marks a cell without predecessor, which ends the walk back from the goal at the start
    // cell.
    std::vector<std::int64_t> previous(count, -1);
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const std::size_t startIndex = grid.index(sx, sz);
    cost[startIndex] = 0.0f;
    const glm::vec2 targetXz(target.x, target.z);
    open.push({std::max(0.0f, glm::length(grid.centre(sx, sz) - targetXz) - reach), startIndex});
    std::int64_t reached = -1;
    while (!open.empty()) {
        const auto [priority, i] = open.top();
        open.pop();
        const int x = static_cast<int>(i % grid.nx), z = static_cast<int>(i / grid.nx);
        const glm::vec2 c = grid.centre(x, z);
        // A cell is pushed again whenever its cost drops, and the older entry stays queued. One
        // pushed at 5 + 2 = 7 is stale once the cost is 4.5, since 7 > 6.5; the small margin
        // absorbs rounding.
        if (priority > cost[i] + std::max(0.0f, glm::length(c - targetXz) - reach) + 1e-4f)
            continue;
        if (goal(i, c)) {
            reached = static_cast<std::int64_t>(i);
            break;
        }
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, nz = z + dz;
                if ((dx == 0 && dz == 0) || nx < 0 || nz < 0 || nx >= grid.nx || nz >= grid.nz)
                    continue;
                const std::size_t j = grid.index(nx, nz);
                // Diagonal steps need no extra test: the two cells beside the step are side
                // neighbours of j, so its flag already vouches for floor and a gentle rise there.
                if (!grid.routeOk[j])
                    continue;
                const float step = grid.cell * ((dx != 0 && dz != 0) ? 1.4142135f : 1.0f);
                const float candidate = cost[i] + step;
                if (candidate < cost[j]) {
                    cost[j] = candidate;
                    previous[j] = static_cast<std::int64_t>(i);
                    open.push(
                        {candidate + std::max(0.0f, glm::length(grid.centre(nx, nz) - targetXz) - reach), j});
                }
            }
        }
    }
    std::vector<glm::vec2> path;
    for (std::int64_t i = reached; i >= 0; i = previous[static_cast<std::size_t>(i)])
        path.push_back(grid.centre(static_cast<int>(i % grid.nx), static_cast<int>(i / grid.nx)));
    std::reverse(path.begin(), path.end());
    // The walk starts at the exact point given, not at the centre of its cell.
    if (!path.empty())
        path.front() = from;
    return path;
}

namespace {

bool clearLine(const WalkGrid& grid, const glm::vec2& a, const glm::vec2& b) {
    const float length = glm::length(b - a);
    // At least one step, so equal points do not divide by zero. Both ends are sampled, and samples
    // lie less than 0.2 apart, under one cell.
    const int steps = std::max(1, static_cast<int>(length / 0.1f));
    for (int i = 0; i <= steps; ++i)
        if (!grid.walkable(a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps))))
            return false;
    return true;
}

} // namespace

std::vector<glm::vec2> straighten(const WalkGrid& grid, const std::vector<glm::vec2>& path) {
    std::vector<glm::vec2> points;
    if (path.empty())
        return points;
    std::size_t at = 0;
    points.push_back(path[0]);
    while (at + 1 < path.size()) {
        // The next path point is accepted unchecked, so the loop advances even if the start is not
        // walkable and every clearLine from it fails.
        std::size_t next = at + 1;
        for (std::size_t j = path.size() - 1; j > at + 1; --j) {
            if (clearLine(grid, path[at], path[j])) {
                next = j;
                break;
            }
        }
        // Long legs get intermediate points so a follower never cuts far from the checked line.
        const float length = glm::length(path[next] - path[at]);
        // The number of points inserted: a leg of 20 gets 2 and splits into three of about 6.7,
        // while one under 8 gets none.
        const int pieces = static_cast<int>(length / 8.0f);
        for (int k = 1; k <= pieces; ++k)
            points.push_back(path[at] + (path[next] - path[at]) *
                                            (static_cast<float>(k) / static_cast<float>(pieces + 1)));
        points.push_back(path[next]);
        at = next;
    }
    return points;
}
