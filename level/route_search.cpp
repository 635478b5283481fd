/*
 * Finds a walking route over the grid of floor spans in three legs: from the start to one key, on
 * to the other key, then to the door. searchRoute first measures how near each span is to an edge,
 * then has searchOrder try both key orders and keeps the shorter result. Each leg is a Dijkstra
 * search whose chain of spans is then cut down to straight pieces, and the next leg starts on the
 * span where it ended. The two orders may run at once: they share the grid and the clearance
 * table, which they only read, and each has its own search buffers.
 */
#include "level/route_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <thread>
#include <utility>

namespace {

// How high the eye stands above the floor under the capsule.
constexpr float eyeAboveFloor = tuning::playerRadius + tuning::playerHalfHeight + tuning::eyeHeight;

// Floor next to a wall costs more, so the way keeps to the middle of a passage where it can.
constexpr int clearanceCells = 3;
// The cost factor in shortestLeg runs from 1 at full clearance up to 2.5 on an edge span;
// clearance 1 gives 1 + 1.5 * 2 / 3 = 2.
constexpr float wallPenalty = 1.5f;

// Recast's directions: 0 is -x, 1 is +z, 2 is +x, 3 is -z.
int directionFor(int dx, int dz) {
    // x is tested before z, so callers pass only one nonzero component; (0, 0) would come out as
    // 3.
    if (dx < 0) {
        return 0;
    }
    if (dz > 0) {
        return 1;
    }
    if (dx > 0) {
        return 2;
    }
    return 3;
}

// The span diagonally across from `span` between directions d and d + 1, reachable both ways round
// the corner, or none.
std::int32_t diagonal(const VoxelFloor& grid, std::int32_t span, int d) {
    // Wraps round, so d = 3 pairs -z with -x.
    const int e = (d + 1) % 4;
    const std::int32_t a = grid.neighbour(span, d);
    const std::int32_t b = grid.neighbour(span, e);
    if (a == VoxelFloor::none || b == VoxelFloor::none) {
        return VoxelFloor::none;
    }
    // Having both side neighbours is not enough: the two ways round must arrive at the same span,
    // or they lead to different floors.
    const std::int32_t viaA = grid.neighbour(a, e);
    return viaA != VoxelFloor::none && viaA == grid.neighbour(b, d) ? viaA : VoxelFloor::none;
}

// Steps, in cells, from each span to the nearest span missing a neighbour (capped).
std::vector<std::uint8_t> wallClearance(const VoxelFloor& grid) {
    const std::size_t count = grid.spanCount();
    // Spans the flood below doesn't reach keep the cap, which counts as fully clear.
    std::vector<std::uint8_t> clearance(count, clearanceCells);
    std::vector<std::int32_t> frontier;
    for (std::size_t s = 0; s < count; ++s) {
        for (int d = 0; d < 4; ++d) {
            // A missing diagonal counts as an edge too, so a span that touches a wall only with
            // its corner also gets 0.
            if (grid.neighbour(static_cast<std::int32_t>(s), d) == VoxelFloor::none ||
                diagonal(grid, static_cast<std::int32_t>(s), d) == VoxelFloor::none) {
                clearance[s] = 0;
                frontier.push_back(static_cast<std::int32_t>(s));
                break;
            }
        }
    }
    // Breadth-first, one ring per level, so with a cap of 3 only 1 and 2 are handed out. The
    // strict comparison lets a span into the frontier once, at its smallest distance.
    for (std::uint8_t level = 1; level < clearanceCells && !frontier.empty(); ++level) {
        std::vector<std::int32_t> next;
        for (const std::int32_t s : frontier) {
            for (int d = 0; d < 4; ++d) {
                const std::int32_t n = grid.neighbour(s, d);
                if (n != VoxelFloor::none && clearance[n] > level) {
                    clearance[n] = level;
                    next.push_back(n);
                }
            }
        }
        frontier = std::move(next);
    }
    return clearance;
}

// Buffers that one searchOrder reuses over its three legs to save allocations. shortestLeg refills
// both, so nothing carries over from leg to leg, but two searches running at once must not share
// one.
struct Scratch {
    std::vector<float> cost;
    std::vector<std::int32_t> previous;
};

// Dijkstra from `from` to the first span that satisfies `isGoal`; the spans from start to goal.
std::vector<std::int32_t> shortestLeg(const VoxelFloor& grid, const std::vector<std::uint8_t>& clearance,
                                      std::int32_t from, const std::function<bool(std::int32_t)>& isGoal,
                                      Scratch& scratch) {
    // `from` must be a valid span. It is tested as a goal itself, so a leg may be a single span;
    // an empty result means no goal can be reached.
    const std::size_t count = grid.spanCount();
    scratch.cost.assign(count, std::numeric_limits<float>::infinity());
    scratch.previous.assign(count, VoxelFloor::none);
    using Entry = std::pair<float, std::int32_t>;
    // Ties broken by span number, so the same grid always gives the same way.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    scratch.cost[from] = 0.0f;
    open.push({0.0f, from});
    const float straight = grid.cellSize, across = grid.cellSize * std::sqrt(2.0f);
    while (!open.empty()) {
        // Named copies, not a structured binding: the lambda below captures them (clang 14 refuses).
        const float cost = open.top().first;
        const std::int32_t span = open.top().second;
        open.pop();
        // An improved span is pushed again rather than updated in the queue, so older, dearer
        // entries turn up later and are dropped here.
        if (cost > scratch.cost[span]) {
            continue;
        }
        // Tested when a span is taken out, not when it is pushed: only then is its cost final, and
        // the first goal found is the cheapest one.
        if (isGoal(span)) {
            std::vector<std::int32_t> path;
            // The start's `previous` stays none, because no step can improve on its cost of 0, and
            // that ends the walk back.
            for (std::int32_t s = span; s != VoxelFloor::none; s = scratch.previous[s]) {
                path.push_back(s);
            }
            std::reverse(path.begin(), path.end());
            return path;
        }
        const auto relax = [&](std::int32_t next, float flat) {
            if (next == VoxelFloor::none) {
                return;
            }
            // Steps are measured along the slope and weighted by the clearance of the span being
            // entered. With flat 0.3 and rise 0.4 the step is 0.5 long, and it costs 1.25 if
            // `next` is an edge span.
            const float rise = grid.floorHeight[next] - grid.floorHeight[span];
            const float penalty =
                1.0f + wallPenalty * static_cast<float>(clearanceCells - clearance[next]) / clearanceCells;
            const float step = std::sqrt(flat * flat + rise * rise) * penalty;
            if (cost + step < scratch.cost[next]) {
                scratch.cost[next] = cost + step;
                scratch.previous[next] = span;
                open.push({cost + step, next});
            }
        };
        for (int d = 0; d < 4; ++d) {
            relax(grid.neighbour(span, d), straight);
            relax(diagonal(grid, span, d), across);
        }
    }
    return {};
}

// Whether a straight walk from span `a` to span `b` stays on connected floor, away from the walls
// between its ends.
bool clearLine(const VoxelFloor& grid, const std::vector<std::uint8_t>& clearance, std::int32_t a,
               std::int32_t b) {
    const glm::vec3 from = grid.floorPoint(a), to = grid.floorPoint(b);
    const float distance = glm::length(glm::vec2(to.x - from.x, to.z - from.z));
    // Samples lie at most a quarter cell apart, so the line cannot skip a column between two of
    // them. At least one sample is taken, even when both ends share a position.
    const int samples = std::max(1, static_cast<int>(std::ceil(distance / (grid.cellSize * 0.25f))));
    std::int32_t span = a;
    int x = grid.columnX(a), z = grid.columnZ(a);
    for (int i = 1; i <= samples; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(samples);
        const int nx =
            static_cast<int>(std::floor((from.x + (to.x - from.x) * t - grid.origin.x) / grid.cellSize));
        const int nz =
            static_cast<int>(std::floor((from.z + (to.z - from.z) * t - grid.origin.z) / grid.cellSize));
        if (nx == x && nz == z) {
            continue;
        }
        const int dx = nx - x, dz = nz - z;
        if (std::abs(dx) > 1 || std::abs(dz) > 1) {
            return false;
        }
        // Both columns changed at once, so the walk must cut a corner. For dx = -1, dz = -1 the
        // directions are 0 and 3; 3 is not 0 + 1, so diagonal() starts from 3 and wraps to 0.
        if (dx != 0 && dz != 0) {
            const int d = directionFor(dx, 0), e = directionFor(0, dz);
            // diagonal() walks d then d + 1; the pair is one of the four corners in either order.
            span = (e == (d + 1) % 4) ? diagonal(grid, span, d) : diagonal(grid, span, e);
        } else {
            span = grid.neighbour(span, directionFor(dx, dz));
        }
        if (span == VoxelFloor::none) {
            return false;
        }
        x = nx;
        z = nz;
        // Only spans between the ends must keep off the edges. `a` and `b` may be edge spans, as a
        // path can start or finish beside a wall.
        if (span != b && clearance[span] == 0) {
            return false;
        }
    }
    // Reaching b's column is not enough: the walk from neighbour to neighbour must have arrived on
    // b's own floor.
    return span == b;
}

// The fewest straight pieces through the spans that still stay on clear floor.
std::vector<std::int32_t> straighten(const VoxelFloor& grid, const std::vector<std::uint8_t>& clearance,
                                     const std::vector<std::int32_t>& path) {
    std::vector<std::int32_t> corners;
    if (path.empty()) {
        return corners;
    }
    std::size_t i = 0;
    corners.push_back(path[0]);
    while (i + 1 < path.size()) {
        // The next span of the path is taken without a test, since the search already stepped
        // there, so each round moves on by at least one. The piece then grows span by span and
        // ends at the first one clearLine refuses.
        std::size_t j = i + 1;
        while (j + 1 < path.size() && clearLine(grid, clearance, path[i], path[j + 1])) {
            ++j;
        }
        corners.push_back(path[j]);
        i = j;
    }
    return corners;
}

// One key order's outcome. When `found` is false, `waypoints` still holds the legs finished before
// the failure and `length` stays 0.
struct OrderResult {
    bool found = false;
    std::string reason;
    std::vector<RouteCorner> waypoints;
    float length = 0.0f;
};

// Wording for the failure message in searchOrder.
const char* stopName(RouteStop stop) {
    switch (stop) {
    case RouteStop::Key1:
        return "key 1";
    case RouteStop::Key2:
        return "key 2";
    case RouteStop::Door:
        return "the door";
    default:
        return "the start";
    }
}

// Each leg is the cheapest by itself, from wherever the last one ended; the legs are not weighed
// against each other. The first leg without a path ends the order with its reason.
OrderResult searchOrder(const VoxelFloor& grid, const std::vector<std::uint8_t>& clearance,
                        std::int32_t start, const RouteProblem& problem, float reach, bool key2First) {
    OrderResult result;
    const RouteStop stops[3] = {key2First ? RouteStop::Key2 : RouteStop::Key1,
                                key2First ? RouteStop::Key1 : RouteStop::Key2, RouteStop::Door};
    Scratch scratch;
    std::int32_t from = start;
    RouteStop fromStop = RouteStop::Start;
    result.waypoints.push_back({RouteStop::Start, grid.floorPoint(start)});
    for (const RouteStop stop : stops) {
        const glm::vec3 target = stop == RouteStop::Key1   ? problem.key1
                                 : stop == RouteStop::Key2 ? problem.key2
                                                           : problem.door;
        // Measures in a straight line from the eye of a player standing on the span, so height
        // counts as well as ground distance.
        const auto inReach = [&](std::int32_t span) {
            return glm::length(grid.floorPoint(span) + glm::vec3(0.0f, eyeAboveFloor, 0.0f) - target) <=
                   reach;
        };
        const std::vector<std::int32_t> leg = shortestLeg(grid, clearance, from, inReach, scratch);
        if (leg.empty()) {
            result.reason = std::string("no path from ") + stopName(fromStop) + " to " + stopName(stop);
            return result;
        }
        const std::vector<std::int32_t> corners = straighten(grid, clearance, leg);
        // Starts at 1 because corners[0] is where the last leg ended and is already in the list.
        // Four corners add Walk, Walk and then the stop.
        for (std::size_t i = 1; i < corners.size(); ++i) {
            result.waypoints.push_back(
                {i + 1 == corners.size() ? stop : RouteStop::Walk, grid.floorPoint(corners[i])});
        }
        if (corners.size() == 1) {
            // Already in reach where the last leg ended: the stop is that same floor.
            result.waypoints.push_back({stop, grid.floorPoint(corners[0])});
        }
        from = leg.back();
        fromStop = stop;
    }
    result.found = true;
    // Measured over the straightened waypoints, not taken from the search costs, so the wall
    // penalty plays no part in choosing between the orders.
    result.length = routeLength(result.waypoints);
    return result;
}

} // namespace

RouteSearchResult searchRoute(const VoxelFloor& grid, std::int32_t startSpan, const RouteProblem& problem,
                              const RouteSearchSettings& settings, bool twoThreads) {
    RouteSearchResult result;
    // Must come before the clearance and search code, which index by span without a check. The
    // cast turns a negative number into a huge one, so it fails the range test too.
    if (startSpan == VoxelFloor::none || static_cast<std::size_t>(startSpan) >= grid.spanCount()) {
        result.reason = "no walkable floor under the start";
        return result;
    }
    const std::vector<std::uint8_t> clearance = wallClearance(grid);
    OrderResult orders[2];
    if (twoThreads) {
        // Each thread writes only its own element of `orders`, and the join comes before either is
        // read.
        std::thread second(
            [&] { orders[1] = searchOrder(grid, clearance, startSpan, problem, settings.reach, true); });
        orders[0] = searchOrder(grid, clearance, startSpan, problem, settings.reach, false);
        second.join();
    } else {
        for (int i = 0; i < 2; ++i) {
            orders[i] = searchOrder(grid, clearance, startSpan, problem, settings.reach, i == 1);
        }
    }
    int best = -1;
    for (int i = 0; i < 2; ++i) {
        if (orders[i].found && (best < 0 || orders[i].length < orders[best].length)) {
            best = i;
        }
    }
    if (best < 0) {
        // With both orders failed, the reason given is that of the order with key 1 first.
        result.reason = orders[0].reason;
        return result;
    }
    result.found = true;
    result.waypoints = std::move(orders[best].waypoints);
    result.length = orders[best].length;
    result.key2First = best == 1;
    return result;
}
