#include "level/cave_build.h"

#include "level/marching_cubes.h"
#include "level/props.h"

#include "world/cave_map.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>

namespace {

const float degrees = 0.017453292f;
const float cellSize = 0.52f;

// Walks from a point along a direction until the field turns solid; returns the distance walked.
float marchToWall(const CaveField& field, const glm::vec3& from, const glm::vec3& direction, float limit) {
    float travelled = 0.0f;
    while (travelled < limit) {
        const float d = field.distance(from + direction * travelled);
        if (d >= 0.0f) {
            // Back up in small steps to the surface.
            float low = std::max(travelled - 0.5f, 0.0f), high = travelled;
            for (int i = 0; i < 20; ++i) {
                const float mid = 0.5f * (low + high);
                (field.distance(from + direction * mid) >= 0.0f ? high : low) = mid;
            }
            return high;
        }
        travelled += std::max(0.05f, std::min(-d * 0.5f, 0.5f));
    }
    return -1.0f;
}

// Whether a ground-plan point lies within `margin` of the floor of any passage.
bool nearPassage(const CavePlan& plan, const glm::vec2& xz, float margin) {
    for (const Tunnel& tunnel : plan.layout.tunnels)
        for (const glm::vec3& p : tunnelCentreLine(tunnel, 0.5f))
            if (glm::length(glm::vec2(p.x, p.z) - xz) < tunnel.floorWidth * 0.5f + margin)
                return true;
    return false;
}

// Stalactites hang from the halls' ceilings above head height; stalagmites stand close to the walls.
void addSpikes(const CavePlan& plan, const CaveField& bare, std::uint32_t seed,
               std::vector<RockFeature>& out) {
    // Pillars: a cone up from the floor and one down from the roof, overlapping into an hourglass.
    for (const glm::vec2& xz : plan.pillars) {
        const float floorY = bare.floorHeight(xz.x, xz.y);
        const glm::vec3 from(xz.x, floorY + 3.0f, xz.y);
        const float up = marchToWall(bare, from, glm::vec3(0, 1, 0), 30.0f);
        if (up < 0.0f)
            continue;
        const float ceilingY = from.y + up;
        RockFeature rising, hanging;
        rising.kind = hanging.kind = RockFeature::Kind::Spike;
        rising.a = glm::vec3(xz.x, floorY - 0.5f, xz.y);
        rising.b = glm::vec3(xz.x + 0.3f, ceilingY - 1.0f, xz.y - 0.2f);
        rising.radius = 1.7f;
        hanging.a = glm::vec3(xz.x, ceilingY + 1.5f, xz.y);
        hanging.b = glm::vec3(xz.x - 0.2f, floorY + 1.0f, xz.y + 0.3f);
        hanging.radius = 1.9f;
        out.push_back(rising);
        out.push_back(hanging);
    }
    for (const int index : plan.spikeChambers) {
        const Chamber& chamber = plan.layout.chambers[index];
        Sequence random(seed ^ mixBits(static_cast<std::uint32_t>(index) + 101U));
        const int hanging = 7 + static_cast<int>(random.next() * 5.0f);
        for (int i = 0; i < hanging; ++i) {
            const float angle = random.range(0.0f, 6.2831853f), radius = std::sqrt(random.next()) * 0.8f;
            const glm::vec2 xz =
                chamber.centre + glm::vec2(std::cos(angle), std::sin(angle)) * chamber.halfSize * radius;
            const glm::vec3 from(xz.x, chamber.floorY + 3.0f, xz.y);
            const float up = marchToWall(bare, from, glm::vec3(0, 1, 0), 20.0f);
            if (up < 0.0f)
                continue;
            const float ceilingY = from.y + up;
            const float length = std::min(random.range(1.2f, 3.8f), ceilingY - chamber.floorY - 4.8f);
            if (length < 0.8f)
                continue;
            RockFeature spike;
            spike.kind = RockFeature::Kind::Spike;
            spike.a = glm::vec3(xz.x, ceilingY + 1.2f, xz.y);
            spike.b = glm::vec3(xz.x + random.range(-0.2f, 0.2f), ceilingY - length,
                                xz.y + random.range(-0.2f, 0.2f));
            spike.radius = (length + 1.2f) * random.range(0.22f, 0.34f);
            out.push_back(spike);
        }
        const int standing = 3 + static_cast<int>(random.next() * 3.0f);
        for (int i = 0; i < standing; ++i) {
            const float angle = random.range(0.0f, 6.2831853f);
            const glm::vec3 direction(std::cos(angle), 0.0f, std::sin(angle));
            const glm::vec3 from(chamber.centre.x, chamber.floorY + 0.9f, chamber.centre.y);
            const float toWall = marchToWall(bare, from, direction, 30.0f);
            if (toWall < 0.0f)
                continue;
            const float radius = random.range(0.35f, 0.65f);
            const glm::vec3 base = from + direction * std::max(toWall - 0.6f - radius, 0.0f);
            // Keep clear of the pedestal, the start, the ledge and the mouths of the passages.
            const glm::vec2 xz(base.x, base.z);
            if (glm::length(xz - plan.pedestal) < 5.0f || glm::length(xz - plan.start) < 7.0f ||
                glm::length(xz - plan.ledgeFrom) < 4.0f || nearPassage(plan, xz, 2.5f))
                continue;
            RockFeature spike;
            spike.kind = RockFeature::Kind::Spike;
            spike.a = glm::vec3(base.x, chamber.floorY - 0.8f, base.z);
            spike.b = glm::vec3(base.x, chamber.floorY + random.range(1.0f, 2.4f), base.z);
            spike.radius = radius;
            out.push_back(spike);
        }
    }
}

SampleGrid sampleField(const CaveField& field) {
    SampleGrid grid;
    grid.cellSize = cellSize;
    const glm::vec3 lo = field.boundsMin(), hi = field.boundsMax();
    // A quarter metre off the half-metre lattice and 0.52 apart, the sample planes never meet a
    // half-metre level, where the flat floors lie.
    grid.origin = glm::vec3(std::floor(lo.x), std::floor(lo.y) + 0.25f, std::floor(lo.z));
    grid.nx = static_cast<int>(std::ceil((hi.x - grid.origin.x) / cellSize)) + 1;
    grid.ny = static_cast<int>(std::ceil((hi.y - grid.origin.y) / cellSize)) + 1;
    grid.nz = static_cast<int>(std::ceil((hi.z - grid.origin.z) / cellSize)) + 1;
    grid.values.resize(static_cast<std::size_t>(grid.nx) * grid.ny * grid.nz);
    std::size_t i = 0;
    for (int z = 0; z < grid.nz; ++z)
        for (int y = 0; y < grid.ny; ++y)
            for (int x = 0; x < grid.nx; ++x) {
                float d = field.distance(grid.point(x, y, z));
                // The outermost layer is always rock, so the surface is closed.
                if (x == 0 || y == 0 || z == 0 || x == grid.nx - 1 || y == grid.ny - 1 || z == grid.nz - 1)
                    d = std::max(d, 1.0f);
                grid.values[i++] = d;
            }
    return grid;
}

// Rock texture coordinates: the fraction of u carries how open the rock is around the point (low in
// crevices), v a slow streak noise; the rock shader is free to use them.
void finishRock(MeshData& rock, const CaveField& field, const Noise& noise) {
    for (std::size_t i = 0; i < rock.positions.size(); ++i) {
        const glm::vec3 p = rock.positions[i];
        const glm::vec3 n = field.airNormal(p);
        rock.normals[i] = n;
        const float near = -field.distance(p + n * 0.6f) / 0.6f;
        const float far = -field.distance(p + n * 1.8f) / 1.8f;
        const float openness = std::clamp(0.5f * (near + far), 0.0f, 1.0f);
        const float streak = 0.5f + 0.5f * noise.gradient(glm::vec3(p.x * 0.35f, p.y * 0.05f, p.z * 0.35f));
        rock.uvs[i] = surfaceUv(Surface::Rock, openness, streak);
    }
    // The winding comes from the samples (polygonise), not from these normals: where the rock is
    // thinner than a cell the field's gradient can point through it.
}

// The walkable floor on a fine ground-plan grid.
struct WalkGrid {
    glm::vec2 origin{0.0f};
    float cell = 0.25f;
    int nx = 0, nz = 0;
    std::vector<float> floorY;
    std::vector<float> clearance; // free radius around the standing player's axis; negative: no floor
    std::vector<unsigned char> routeOk;

    std::size_t index(int x, int z) const { return static_cast<std::size_t>(z) * nx + x; }
    glm::vec2 centre(int x, int z) const {
        return origin + cell * glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(z) + 0.5f);
    }
    bool cellOf(const glm::vec2& p, int& x, int& z) const {
        x = static_cast<int>(std::floor((p.x - origin.x) / cell));
        z = static_cast<int>(std::floor((p.y - origin.y) / cell));
        return x >= 0 && z >= 0 && x < nx && z < nz;
    }
    bool walkable(const glm::vec2& p) const {
        int x = 0, z = 0;
        return cellOf(p, x, z) && routeOk[index(x, z)];
    }
};

const float routeClearance = 1.0f;
const float capsuleClearance = 0.4f;

WalkGrid measureFloor(const CaveField& field) {
    WalkGrid grid;
    const glm::vec3 lo = field.boundsMin(), hi = field.boundsMax();
    grid.origin = glm::vec2(lo.x, lo.z);
    grid.nx = static_cast<int>((hi.x - lo.x) / grid.cell);
    grid.nz = static_cast<int>((hi.z - lo.z) / grid.cell);
    const std::size_t count = static_cast<std::size_t>(grid.nx) * grid.nz;
    grid.floorY.assign(count, 0.0f);
    grid.clearance.assign(count, -1.0f);
    grid.routeOk.assign(count, 0);
    const float heights[] = {0.45f, 1.1f, 1.8f, 2.5f, 3.2f, 3.6f};
    for (int z = 0; z < grid.nz; ++z) {
        for (int x = 0; x < grid.nx; ++x) {
            const glm::vec2 c = grid.centre(x, z);
            if (field.shapeDistance(glm::vec3(c.x, 0.0f, c.y)) > 12.0f)
                continue;
            const float floorY = field.floorHeight(c.x, c.y);
            const std::size_t i = grid.index(x, z);
            grid.floorY[i] = floorY;
            // A floor: rock just under it and air just over it.
            if (field.distance(glm::vec3(c.x, floorY + 0.3f, c.y)) >= -0.05f ||
                field.distance(glm::vec3(c.x, floorY - 0.3f, c.y)) <= 0.0f)
                continue;
            float free = 1.0e6f;
            for (const float h : heights)
                free = std::min(free, -field.wallDistance(glm::vec3(c.x, floorY + h, c.y)));
            grid.clearance[i] = free;
        }
    }
    for (int z = 1; z + 1 < grid.nz; ++z) {
        for (int x = 1; x + 1 < grid.nx; ++x) {
            const std::size_t i = grid.index(x, z);
            if (grid.clearance[i] < routeClearance)
                continue;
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

// Shortest walk over the route-worthy cells from a point until a goal test passes.
std::vector<glm::vec2> findPath(const WalkGrid& grid, const glm::vec2& from, const glm::vec3& target,
                                float reach) {
    int sx = 0, sz = 0;
    if (!grid.cellOf(from, sx, sz))
        return {};
    const auto goal = [&](std::size_t i, const glm::vec2& c) {
        const glm::vec3 eye(c.x, grid.floorY[i] + player::eyeAboveFloor, c.y);
        return glm::length(eye - target) <= reach;
    };
    const std::size_t count = grid.floorY.size();
    std::vector<float> cost(count, 1.0e30f);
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
    if (!path.empty())
        path.front() = from;
    return path;
}

bool clearLine(const WalkGrid& grid, const glm::vec2& a, const glm::vec2& b) {
    const float length = glm::length(b - a);
    const int steps = std::max(1, static_cast<int>(length / 0.1f));
    for (int i = 0; i <= steps; ++i)
        if (!grid.walkable(a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps))))
            return false;
    return true;
}

// Straightens a grid path into a few waypoints joined by clear straight lines.
std::vector<glm::vec2> straighten(const WalkGrid& grid, const std::vector<glm::vec2>& path) {
    std::vector<glm::vec2> points;
    if (path.empty())
        return points;
    std::size_t at = 0;
    points.push_back(path[0]);
    while (at + 1 < path.size()) {
        std::size_t next = at + 1;
        for (std::size_t j = path.size() - 1; j > at + 1; --j) {
            if (clearLine(grid, path[at], path[j])) {
                next = j;
                break;
            }
        }
        // Long legs get intermediate points so a follower never cuts far from the checked line.
        const float length = glm::length(path[next] - path[at]);
        const int pieces = static_cast<int>(length / 8.0f);
        for (int k = 1; k <= pieces; ++k)
            points.push_back(path[at] + (path[next] - path[at]) *
                                            (static_cast<float>(k) / static_cast<float>(pieces + 1)));
        points.push_back(path[next]);
        at = next;
    }
    return points;
}

// Torches: warm orange HDR light reaching well past the next torch; the lamp beyond the door is
// brighter and a little whiter, daylight-warm, so the way out glows.
const glm::vec3 torchColour(3.0f, 1.65f, 0.62f);
const float torchReach = 18.0f;
const glm::vec3 lampColour(3.6f, 2.3f, 1.1f);
const float lampReach = 12.0f;

// How bright a light looks from a point, as the lighting shaders see it: the colour's luminance
// times a smooth window on the reach and a soft inverse square.
float luminance(const glm::vec3& colour) {
    return glm::dot(colour, glm::vec3(0.2126f, 0.7152f, 0.0722f));
}
float lightFalloff(float distance, float reach) {
    const float x = distance / reach;
    if (x >= 1.0f)
        return 0.0f;
    const float window = 1.0f - x * x * x * x;
    return window * window / (1.0f + 16.0f * x * x);
}
// Along the way at eye height no point is darker than a torch at about half its reach.
const float wantedBrightness = 0.25f;
const int maxExtraTorches = 16;

glm::mat4 placeOnWall(const glm::vec3& point, const glm::vec3& airNormal) {
    glm::vec3 out(airNormal.x, 0.0f, airNormal.z);
    out = glm::length(out) > 1e-3f ? glm::normalize(out) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 side = glm::cross(up, out);
    return glm::mat4(glm::vec4(side, 0.0f), glm::vec4(up, 0.0f), glm::vec4(out, 0.0f),
                     glm::vec4(point, 1.0f));
}

glm::vec3 transformPoint(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

// A wall built across a passage must meet rock all round, or the player could see or walk past it.
void checkSealed(const CaveField& field, const glm::mat4& place, const glm::vec2& lowCorner,
                 const glm::vec2& highCorner, const char* what, bool verbose) {
    int leaks = 0;
    for (float y = lowCorner.y - 2.0f; y <= highCorner.y + 2.0f; y += 0.25f)
        for (float x = lowCorner.x - 2.0f; x <= highCorner.x + 2.0f; x += 0.25f) {
            const bool onWall =
                x >= lowCorner.x && x <= highCorner.x && y >= lowCorner.y && y <= highCorner.y;
            if (!onWall && field.distance(transformPoint(place, glm::vec3(x, y, 0.0f))) < 0.0f)
                ++leaks;
        }
    if (leaks && verbose)
        std::printf("Warning: the %s leaves %d open points around it.\n", what, leaks);
}

Image drawMap(const CaveField& field) {
    const int size = 512;
    Image map(size, size);
    std::vector<unsigned char> open(static_cast<std::size_t>(size) * size, 0);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const float x = caveMap::minX + (static_cast<float>(i) + 0.5f) / size * caveMap::size;
            const float z = caveMap::minZ + (static_cast<float>(j) + 0.5f) / size * caveMap::size;
            if (field.shapeDistance(glm::vec3(x, 0.0f, z)) > 12.0f)
                continue;
            const float floorY = field.floorHeight(x, z);
            open[static_cast<std::size_t>(j) * size + i] =
                field.distance(glm::vec3(x, floorY + 1.2f, z)) < 0.0f &&
                field.distance(glm::vec3(x, floorY - 0.3f, z)) > 0.0f;
        }
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            if (!open[static_cast<std::size_t>(j) * size + i]) {
                map.set(i, j, glm::vec3(0.16f, 0.11f, 0.07f), 0.0f); // the scene shows through
                continue;
            }
            // Distance to the nearest rock in pixels, up to a few: an inked wall line fading inwards.
            int nearest = 4;
            for (int dj = -3; dj <= 3; ++dj)
                for (int di = -3; di <= 3; ++di) {
                    const int a = i + di, b = j + dj;
                    const bool rock = a < 0 || b < 0 || a >= size || b >= size ||
                                      !open[static_cast<std::size_t>(b) * size + a];
                    if (rock)
                        nearest = std::min(nearest, std::max(std::abs(di), std::abs(dj)));
                }
            const float x = caveMap::minX + (static_cast<float>(i) + 0.5f) / size * caveMap::size;
            const float z = caveMap::minZ + (static_cast<float>(j) + 0.5f) / size * caveMap::size;
            const float floorY = field.floorHeight(x, z);
            // Parchment, a shade darker the deeper the floor lies.
            glm::vec3 colour = glm::vec3(0.86f, 0.77f, 0.6f) * (0.93f + 0.025f * floorY);
            float alpha = 0.78f;
            if (nearest <= 1) {
                colour = glm::vec3(0.22f, 0.14f, 0.08f);
                alpha = 0.95f;
            } else if (nearest <= 3) {
                colour *= 0.8f + 0.06f * static_cast<float>(nearest);
            }
            map.set(i, j, colour, alpha);
        }
    return map;
}

} // namespace

CaveBuild buildCave(std::uint32_t seed, bool verbose) {
    CaveBuild build;
    build.plan = makeCavePlan();
    CavePlan& plan = build.plan;
    const Noise noise(seed ^ 0x5eedU);

    // Features placed against the bare halls come first; then the full field.
    const CaveField bare(plan.layout, seed);
    addSpikes(plan, bare, seed, plan.layout.features);
    const float pedestalFloor = bare.floorHeight(plan.pedestal.x, plan.pedestal.y);
    RockFeature pedestal;
    pedestal.kind = RockFeature::Kind::Column;
    // Stands in for the carved pedestal while planning the way; hidden inside it.
    pedestal.a = glm::vec3(plan.pedestal.x, pedestalFloor - 1.0f, plan.pedestal.y);
    pedestal.b = glm::vec3(0.35f, 1.9f, 0.0f);
    plan.layout.features.push_back(pedestal);
    const glm::vec3 ledgeDirection(std::cos(plan.ledgeHeading * degrees), 0.0f,
                                   std::sin(plan.ledgeHeading * degrees));
    const float ledgeFloor = bare.floorHeight(plan.ledgeFrom.x, plan.ledgeFrom.y);
    const glm::vec3 ledgeFrom(plan.ledgeFrom.x, ledgeFloor + 1.0f, plan.ledgeFrom.y);
    const float toWall = marchToWall(bare, ledgeFrom, ledgeDirection, 30.0f);
    RockFeature ledge;
    ledge.kind = RockFeature::Kind::Block;
    ledge.a = ledgeFrom + ledgeDirection * (toWall - 0.2f);
    ledge.a.y = ledgeFloor + 1.5f - 1.25f; // top 1.5 above the floor
    ledge.b = glm::vec3(1.25f);
    ledge.radius = 0.35f;
    ledge.yaw = plan.ledgeHeading * degrees;
    plan.layout.features.push_back(ledge);

    const CaveField field(plan.layout, seed);
    const SampleGrid grid = sampleField(field);
    MeshData rock = keepLargestPiece(polygonise(grid));
    finishRock(rock, field, noise);
    build.cave.meshes.push_back({"Cave", std::move(rock)});

    MeshData brackets;
    const MeshData bracket = makeTorchBracket();

    // The first key on its pedestal, the second on its ledge.
    const float pedestalTop = pedestalFloor + pedestalHeight;
    MeshData key1, key2;
    key1.append(makeKey(1),
                glm::translate(glm::mat4(1.0f),
                               glm::vec3(plan.pedestal.x, pedestalTop + 0.031f * keyScale, plan.pedestal.y)) *
                    glm::rotate(glm::mat4(1.0f), 0.6f, glm::vec3(0, 1, 0)));
    const glm::vec3 ledgeTop = ledge.a + glm::vec3(0.0f, 1.25f, 0.0f) - ledgeDirection * 0.55f;
    key2.append(makeKey(2),
                glm::translate(glm::mat4(1.0f), ledgeTop + glm::vec3(0.0f, 0.031f * keyScale, 0.0f)) *
                    glm::rotate(glm::mat4(1.0f), -plan.ledgeHeading * degrees + 1.2f, glm::vec3(0, 1, 0)));
    const glm::vec3 key1Centre = key1.cornerCentroid(), key2Centre = key2.cornerCentroid();
    build.cave.meshes.push_back({"Key_1", std::move(key1)});
    MeshData pedestalMesh;
    pedestalMesh.append(
        makePedestal(),
        glm::translate(glm::mat4(1.0f), glm::vec3(plan.pedestal.x, pedestalFloor, plan.pedestal.y)));
    build.cave.meshes.push_back({"Pedestal", std::move(pedestalMesh)});
    build.cave.meshes.push_back({"Key_2", std::move(key2)});

    // The door across the last passage, facing back west, with the lamp beyond it.
    const float doorFloor = field.floorHeight(plan.doorX - 1.0f, plan.doorZ);
    const glm::mat4 doorPlace =
        glm::translate(glm::mat4(1.0f), glm::vec3(plan.doorX, doorFloor, plan.doorZ)) *
        glm::rotate(glm::mat4(1.0f), -1.5707963f, glm::vec3(0, 1, 0));
    MeshData door, doorWall;
    door.append(makeDoor(), doorPlace);
    doorWall.append(makeDoorWall(seed ^ 0xd00dU), doorPlace);
    checkSealed(field, doorPlace, {-6.5f, -0.3f}, {6.5f, 10.3f}, "door wall", verbose);
    const glm::vec3 doorCentre = door.cornerCentroid();
    build.cave.meshes.push_back({"Door", std::move(door)});
    build.cave.meshes.push_back({"DoorFrame", std::move(doorWall)});
    build.cave.lights.push_back(
        {"Lamp", transformPoint(doorPlace, glm::vec3(0.0f, 3.6f, -2.6f)), lampColour, lampReach});

    // The bricked-up way in, behind the start, with a torch either side.
    const glm::mat4 portalPlace = glm::translate(glm::mat4(1.0f), glm::vec3(plan.portalX, 0.0f, 0.0f)) *
                                  glm::rotate(glm::mat4(1.0f), 1.5707963f, glm::vec3(0, 1, 0));
    MeshData portal;
    portal.append(makePortal(seed ^ 0xb41cU), portalPlace);
    checkSealed(field, portalPlace, {-portalHalfWidth, -0.6f}, {portalHalfWidth, portalTop}, "entrance wall",
                verbose);
    build.entrance.meshes.push_back({"Entrance", std::move(portal)});
    for (int side = 0; side < 2; ++side) {
        const glm::mat4 place = portalPlace * glm::translate(glm::mat4(1.0f), portalTorchSpot(side));
        brackets.append(bracket, place);
        build.entrance.lights.push_back({side ? "Torch_E2" : "Torch_E1",
                                         transformPoint(place, torchFlameOffset()), torchColour, torchReach});
    }

    // The route: from the start to the nearest place within reach of each goal in turn.
    const WalkGrid walk = measureFloor(field);
    struct Goal {
        const char* kind;
        glm::vec3 target;
    };
    const Goal goals[] = {{"key1", key1Centre}, {"key2", key2Centre}, {"door", doorCentre}};
    glm::vec2 at = plan.start;
    build.route.push_back({"start", glm::vec3(at.x, field.floorHeight(at.x, at.y), at.y)});
    for (const Goal& goal : goals) {
        // Aim well inside the reach so a follower arrives with room to spare.
        const std::vector<glm::vec2> leg =
            straighten(walk, findPath(walk, at, goal.target, player::reach - 0.8f));
        if (leg.empty()) {
            if (verbose)
                std::printf("Warning: no walkable way to %s.\n", goal.kind);
            break;
        }
        for (std::size_t i = 1; i < leg.size(); ++i)
            build.route.push_back({i + 1 == leg.size() ? goal.kind : "walk",
                                   glm::vec3(leg[i].x, field.floorHeight(leg[i].x, leg[i].y), leg[i].y)});
        at = leg.back();
    }
    for (std::size_t i = 1; i < build.route.size(); ++i)
        build.routeLength += glm::length(build.route[i].floor - build.route[i - 1].floor);

    // Torches: first those hung by hand in the halls, then more wherever the way would be too dark.
    int torchNumber = 0;
    // Where a torch hangs on the wall met from a floor point along a direction, if any.
    const auto findWall = [&](const glm::vec2& xz, const glm::vec3& direction, float limit,
                              glm::mat4& place) {
        // The flame must burn in the open, clear of the rock over it: try a few heights on the wall.
        for (const float height : {3.0f, 2.6f, 3.4f, 2.2f}) {
            const glm::vec3 from(xz.x, field.floorHeight(xz.x, xz.y) + height, xz.y);
            const float distance = marchToWall(field, from, direction, limit);
            if (distance < 0.0f)
                continue;
            const glm::vec3 wall = from + direction * distance;
            place = placeOnWall(wall - direction * 0.04f, field.airNormal(wall));
            const glm::vec3 flame = transformPoint(place, torchFlameOffset());
            if (field.distance(flame) < -0.3f &&
                field.distance(flame + glm::vec3(0.0f, 0.5f, 0.0f)) < -0.15f &&
                field.distance(flame + glm::vec3(0.0f, 1.1f, 0.0f)) < -0.1f)
                return true;
        }
        return false;
    };
    const auto hang = [&](const glm::mat4& place) {
        brackets.append(bracket, place);
        build.cave.lights.push_back({"Torch_" + std::to_string(++torchNumber),
                                     transformPoint(place, torchFlameOffset()), torchColour, torchReach});
    };
    for (const TorchSpot& spot : plan.torches) {
        // Swing the aim a little where the wall straight ahead overhangs.
        bool hung = false;
        for (const float swing : {0.0f, 15.0f, -15.0f, 30.0f, -30.0f, 45.0f, -45.0f, 60.0f, -60.0f}) {
            const float heading = (spot.heading + swing) * degrees;
            glm::mat4 place(1.0f);
            if (findWall(spot.from, glm::vec3(std::cos(heading), 0.0f, std::sin(heading)), 25.0f, place)) {
                hang(place);
                hung = true;
                break;
            }
        }
        if (!hung && verbose)
            std::printf("Warning: no open wall for the torch at (%.1f, %.1f).\n", spot.from.x, spot.from.y);
    }
    const auto brightness = [&](const glm::vec3& eye) {
        float brightest = 0.0f;
        for (const SceneFile* file : {&build.cave, &build.entrance})
            for (const SceneLight& light : file->lights)
                brightest =
                    std::max(brightest, luminance(light.color) *
                                            lightFalloff(glm::length(light.position - eye), light.reach));
        return brightest;
    };
    for (int added = 0; added < maxExtraTorches; ++added) {
        // The first dark stretch of the way, at eye height.
        bool dark = false;
        glm::vec3 eye(0.0f);
        glm::vec2 along(1.0f, 0.0f);
        for (std::size_t i = 1; i < build.route.size() && !dark; ++i) {
            const glm::vec3 a = build.route[i - 1].floor, b = build.route[i].floor;
            const int steps = std::max(1, static_cast<int>(glm::length(b - a)));
            for (int s = 0; s <= steps && !dark; ++s) {
                eye = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps)) +
                      glm::vec3(0.0f, player::eyeAboveFloor, 0.0f);
                along = glm::normalize(glm::vec2(b.x - a.x, b.z - a.z));
                dark = brightness(eye) < wantedBrightness;
            }
        }
        if (!dark)
            break;
        // A side wall a little ahead lights the most of the way; take the first place that lights
        // this point well enough, else the one that lights it best.
        const glm::vec3 left(along.y, 0.0f, -along.x);
        glm::mat4 best(1.0f);
        float bestLight = -1.0f;
        for (const float ahead : {5.0f, 2.5f, 0.0f, 7.5f}) {
            for (const float side : {1.0f, -1.0f}) {
                glm::mat4 place(1.0f);
                if (!findWall(glm::vec2(eye.x, eye.z) + along * ahead, left * side, 12.0f, place))
                    continue;
                const glm::vec3 flame = transformPoint(place, torchFlameOffset());
                const float light =
                    luminance(torchColour) * lightFalloff(glm::length(flame - eye), torchReach);
                if (light > bestLight) {
                    bestLight = light;
                    best = place;
                }
            }
            if (bestLight >= wantedBrightness)
                break;
        }
        if (bestLight < 0.0f) {
            if (verbose)
                std::printf("Warning: no wall for a torch near (%.1f, %.1f).\n", eye.x, eye.z);
            break;
        }
        hang(best);
    }
    build.cave.meshes.push_back({"Torches", std::move(brackets)});
    if (verbose)
        std::printf("Torches: %d (%zu hung by hand)\n", torchNumber, plan.torches.size());

    // Drop points spread over all the floor the player can stand on (not the sealed ends).
    for (int z = 0; z < walk.nz; z += 20)
        for (int x = 0; x < walk.nx; x += 20) {
            const std::size_t i = walk.index(x, z);
            const glm::vec2 c = walk.centre(x, z);
            if (walk.clearance[i] >= capsuleClearance && c.x > plan.portalX + 1.5f && c.x < plan.doorX - 0.8f)
                build.floorPoints.emplace_back(c.x, walk.floorY[i], c.y);
        }

    if (verbose) {
        // The narrowest and lowest places along the way.
        float narrowest = 1e9f, lowest = 1e9f;
        glm::vec3 narrowAt(0.0f), lowAt(0.0f);
        for (std::size_t i = 1; i < build.route.size(); ++i) {
            const glm::vec3 a = build.route[i - 1].floor, b = build.route[i].floor;
            const glm::vec2 along = glm::normalize(glm::vec2(b.x - a.x, b.z - a.z));
            const glm::vec3 side(along.y, 0.0f, -along.x);
            const int steps = std::max(1, static_cast<int>(glm::length(b - a) * 2.0f));
            for (int s = 0; s <= steps; ++s) {
                const glm::vec3 p = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps));
                for (const float h : {0.5f, 1.7f, 3.4f}) {
                    const glm::vec3 q = p + glm::vec3(0.0f, h, 0.0f);
                    const auto reach = [&](const glm::vec3& direction) {
                        const float d = marchToWall(field, q, direction, 30.0f);
                        return d < 0.0f ? 30.0f : d;
                    };
                    const float width = reach(side) + reach(-side);
                    if (width < narrowest) {
                        narrowest = width;
                        narrowAt = q;
                    }
                }
                const float height =
                    marchToWall(field, p + glm::vec3(0.0f, 0.2f, 0.0f), glm::vec3(0, 1, 0), 40.0f) + 0.2f;
                if (height < lowest) {
                    lowest = height;
                    lowAt = p;
                }
            }
        }
        std::printf("Way: narrowest %.2f m near (%.1f, %.1f, %.1f), lowest %.2f m near (%.1f, %.1f)\n",
                    narrowest, narrowAt.x, narrowAt.y, narrowAt.z, lowest, lowAt.x, lowAt.z);
    }
    build.map = drawMap(field);
    if (verbose) {
        std::size_t triangles = 0;
        for (const NamedMesh& mesh : build.cave.meshes) {
            triangles += mesh.mesh.triangleCount();
            std::printf("  %s: %zu triangles\n", mesh.name.c_str(), mesh.mesh.triangleCount());
        }
        std::printf("Cave: %zu triangles (rock %zu), %zu lights; entrance %zu triangles, %zu lights\n",
                    triangles, build.cave.meshes[0].mesh.triangleCount(), build.cave.lights.size(),
                    build.entrance.meshes[0].mesh.triangleCount(), build.entrance.lights.size());
        std::printf("Route: %zu waypoints, %.1f m, %.1f s at %.1f m/s; %zu drop points\n", build.route.size(),
                    build.routeLength, build.routeLength / player::walkSpeed, player::walkSpeed,
                    build.floorPoints.size());
    }
    return build;
}
