#include "level/cave_build.h"

#include "level/marching_cubes.h"
#include "level/minimap.h"
#include "level/plan_generator.h"
#include "level/props.h"
#include "level/route.h"
#include "level/thread_clock.h"
#include "level/torches.h"

#include "world/cave_map.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

namespace {

const float degrees = 0.017453292f;
// The rock's sampling: the shipped cave's, and a little coarser for the larger generated caves,
// which keeps their triangles near the shipped cave's count and their sampling fast.
const float shippedCellSize = 0.52f;
const float generatedCellSize = 0.6f;

// Whether a ground-plan point lies within `margin` of the floor of any passage.
bool nearPassage(const CavePlan& plan, const glm::vec2& xz, float margin) {
    for (const Tunnel& tunnel : plan.layout.tunnels)
        for (const glm::vec3& p : tunnelCentreLine(tunnel, 0.5f))
            if (glm::length(glm::vec2(p.x, p.z) - xz) < tunnel.floorWidth * 0.5f + margin)
                return true;
    return false;
}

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

// The grid the rock is sampled on, its values not yet filled.
SampleGrid rockGrid(const CaveField& field, float cellSize) {
    SampleGrid grid;
    grid.cellSize = cellSize;
    const glm::vec3 lo = field.boundsMin(), hi = field.boundsMax();
    // A quarter metre off the half-metre lattice and 0.52 or 0.6 apart, the sample planes never meet
    // a half-metre level, where the flat floors lie.
    grid.origin = glm::vec3(std::floor(lo.x), std::floor(lo.y) + 0.25f, std::floor(lo.z));
    grid.nx = static_cast<int>(std::ceil((hi.x - grid.origin.x) / cellSize)) + 1;
    grid.ny = static_cast<int>(std::ceil((hi.y - grid.origin.y) / cellSize)) + 1;
    grid.nz = static_cast<int>(std::ceil((hi.z - grid.origin.z) / cellSize)) + 1;
    grid.values.resize(static_cast<std::size_t>(grid.nx) * grid.ny * grid.nz);
    return grid;
}

// A generated cave's rock is sampled coarse to fine: first every fourth point along each axis,
// then the points between them, every second, then the rest. Far from the surface a point between
// is the mean of the coarser points around it: where those all lie at least this far (times the
// pass's spacing in cells) inside the rock or the air, the surface does not come between them.
// Polygonising needs only the signs there, the normals and openness only values near the surface.
// Against every point sampled, seeds 1-3 and 10-29 gave not one sign changed.
const float farFromSurface = 1.0f;
const int coarsestSpacing = 4;

// The mean of the points `span` apart around a point when they all lie far on one side of the
// surface; false (the field must be sampled) otherwise, and on the grid's outermost layer.
bool meanOfFarNeighbours(const SampleGrid& grid, int x, int y, int z, int span, float far, float& value) {
    if (x == 0 || y == 0 || z == 0 || x == grid.nx - 1 || y == grid.ny - 1 || z == grid.nz - 1)
        return false;
    const int x0 = x - x % span, y0 = y - y % span, z0 = z - z % span;
    const int x1 = x % span ? x0 + span : x0, y1 = y % span ? y0 + span : y0, z1 = z % span ? z0 + span : z0;
    if (x1 > grid.nx - 1 || y1 > grid.ny - 1 || z1 > grid.nz - 1)
        return false;
    float sum = 0.0f;
    int count = 0, sign = 0;
    for (int cz = z0; cz <= z1; cz += span)
        for (int cy = y0; cy <= y1; cy += span)
            for (int cx = x0; cx <= x1; cx += span) {
                const float v = grid.value(cx, cy, cz);
                const int side = v >= far ? 1 : v <= -far ? -1 : 0;
                if (side == 0 || (sign != 0 && side != sign))
                    return false;
                sign = side;
                sum += v;
                ++count;
            }
    value = sum / static_cast<float>(count);
    return true;
}

// One pass over the grid's slices z in [zFrom, zTo): the points whose every index is a multiple of
// `spacing`. The coarsest pass samples them all; a finer one leaves the coarser pass's points and
// takes the others from them where it can. Every value depends only on the field and the coarser
// passes, so slices sampled on different threads give the same bytes. Spacing 1 as the coarsest
// pass samples every point.
void sampleSlices(const CaveField& field, SampleGrid& grid, int zFrom, int zTo, int spacing, bool coarsest) {
    const int span = spacing * 2;
    CaveField::Column column;
    for (int z = zFrom; z < zTo; ++z) {
        if (z % spacing)
            continue;
        for (int x = 0; x < grid.nx; x += spacing) {
            const bool coarserColumn = !coarsest && x % span == 0 && z % span == 0;
            // Column by column: a vertical line shares its halls and floors.
            bool prepared = false;
            for (int y = 0; y < grid.ny; y += spacing) {
                if (coarserColumn && y % span == 0)
                    continue;
                const std::size_t at =
                    static_cast<std::size_t>(x) +
                    static_cast<std::size_t>(grid.nx) * (y + static_cast<std::size_t>(grid.ny) * z);
                if (!coarsest &&
                    meanOfFarNeighbours(grid, x, y, z, span, farFromSurface * static_cast<float>(spacing),
                                        grid.values[at]))
                    continue;
                if (!prepared) {
                    const glm::vec3 base = grid.point(x, 0, z);
                    field.prepareColumn(base.x, base.z, column);
                    prepared = true;
                }
                float d = field.columnDistance(column, grid.point(x, y, z).y);
                // The outermost layer is always rock, so the surface is closed.
                if (x == 0 || y == 0 || z == 0 || x == grid.nx - 1 || y == grid.ny - 1 || z == grid.nz - 1)
                    d = std::max(d, 1.0f);
                grid.values[at] = d;
            }
        }
    }
}

// Two threads meeting between sampling passes.
class PassBarrier {
public:
    void arriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex);
        const int generation = passed;
        if (++arrived == 2) {
            arrived = 0;
            ++passed;
            turned.notify_all();
            return;
        }
        turned.wait(lock, [&] { return passed != generation; });
    }

private:
    std::mutex mutex;
    std::condition_variable turned;
    int arrived = 0;
    int passed = 0;
};

// The passes of a cave's rock, coarsest first: every point for the shipped cave.
std::vector<int> samplingSpacings(bool everyPoint) {
    std::vector<int> spacings;
    for (int spacing = everyPoint ? 1 : coarsestSpacing; spacing >= 1; spacing /= 2)
        spacings.push_back(spacing);
    return spacings;
}

// The field's value between samples: trilinear, clamped to the grid.
float gridValue(const SampleGrid& grid, const glm::vec3& p) {
    const glm::vec3 cell = (p - grid.origin) / grid.cellSize;
    const glm::ivec3 top(grid.nx - 2, grid.ny - 2, grid.nz - 2);
    const glm::ivec3 base = glm::clamp(glm::ivec3(glm::floor(cell)), glm::ivec3(0), top);
    const glm::vec3 t = glm::clamp(cell - glm::vec3(base), glm::vec3(0.0f), glm::vec3(1.0f));
    float v[2][2][2];
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                v[dz][dy][dx] = grid.value(base.x + dx, base.y + dy, base.z + dz);
    const auto mix = [](float a, float b, float f) { return a + (b - a) * f; };
    const float y0 = mix(mix(v[0][0][0], v[0][0][1], t.x), mix(v[0][1][0], v[0][1][1], t.x), t.y);
    const float y1 = mix(mix(v[1][0][0], v[1][0][1], t.x), mix(v[1][1][0], v[1][1][1], t.x), t.y);
    return mix(y0, y1, t.z);
}

glm::vec3 gridAirNormal(const SampleGrid& grid, const glm::vec3& p) {
    const float h = grid.cellSize * 0.5f;
    const glm::vec3 gradient(
        gridValue(grid, p + glm::vec3(h, 0, 0)) - gridValue(grid, p - glm::vec3(h, 0, 0)),
        gridValue(grid, p + glm::vec3(0, h, 0)) - gridValue(grid, p - glm::vec3(0, h, 0)),
        gridValue(grid, p + glm::vec3(0, 0, h)) - gridValue(grid, p - glm::vec3(0, 0, h)));
    const float length = glm::length(gradient);
    return length > 0.0f ? -gradient / length : glm::vec3(0.0f, 1.0f, 0.0f);
}

// Rock texture coordinates: the fraction of u carries how open the rock is around the point (low in
// crevices), v a slow streak noise; the rock shader is free to use them.
// The grid's normals are a cell's worth smoother than the field's and cost a few milliseconds
// instead of hundreds.
void finishRock(MeshData& rock, const CaveField& field, const SampleGrid& grid, const Noise& noise,
                bool fieldNormals) {
    const auto value = [&](const glm::vec3& p) {
        return fieldNormals ? field.distance(p) : gridValue(grid, p);
    };
    for (std::size_t i = 0; i < rock.positions.size(); ++i) {
        const glm::vec3 p = rock.positions[i];
        const glm::vec3 n = fieldNormals ? field.airNormal(p) : gridAirNormal(grid, p);
        rock.normals[i] = n;
        const float near = -value(p + n * 0.6f) / 0.6f;
        const float far = -value(p + n * 1.8f) / 1.8f;
        const float openness = std::clamp(0.5f * (near + far), 0.0f, 1.0f);
        const float streak = 0.5f + 0.5f * noise.gradient(glm::vec3(p.x * 0.35f, p.y * 0.05f, p.z * 0.35f));
        rock.uvs[i] = surfaceUv(Surface::Rock, openness, streak);
    }
    // The winding comes from the samples (polygonise), not from these normals: where the rock is
    // thinner than a cell the field's gradient can point through it.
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

// Where the keys rest, found while the features go in.
struct KeyRocks {
    float pedestalFloor = 0.0f;
    RockFeature ledge;
    glm::vec3 ledgeDirection{1.0f, 0.0f, 0.0f};
};

// Features placed against the bare halls: stalactites, stalagmites and pillars, a column standing
// in for the first key's carved pedestal while the way is planned (hidden inside it), and the second
// key's ledge against the wall the plan points at.
KeyRocks addRockFeatures(CavePlan& plan, std::uint32_t noiseSeed) {
    const CaveField bare(plan.layout, noiseSeed);
    addSpikes(plan, bare, noiseSeed, plan.layout.features);
    KeyRocks rocks;
    rocks.pedestalFloor = bare.floorHeight(plan.pedestal.x, plan.pedestal.y);
    RockFeature pedestal;
    pedestal.kind = RockFeature::Kind::Column;
    pedestal.a = glm::vec3(plan.pedestal.x, rocks.pedestalFloor - 1.0f, plan.pedestal.y);
    pedestal.b = glm::vec3(0.35f, 1.9f, 0.0f);
    plan.layout.features.push_back(pedestal);
    rocks.ledgeDirection =
        glm::vec3(std::cos(plan.ledgeHeading * degrees), 0.0f, std::sin(plan.ledgeHeading * degrees));
    const float ledgeFloor = bare.floorHeight(plan.ledgeFrom.x, plan.ledgeFrom.y);
    const glm::vec3 ledgeFrom(plan.ledgeFrom.x, ledgeFloor + 1.0f, plan.ledgeFrom.y);
    const float toWall = marchToWall(bare, ledgeFrom, rocks.ledgeDirection, 30.0f);
    RockFeature& ledge = rocks.ledge;
    ledge.kind = RockFeature::Kind::Block;
    ledge.a = ledgeFrom + rocks.ledgeDirection * (toWall - 0.2f);
    ledge.a.y = ledgeFloor + 1.5f - 1.25f; // top 1.5 above the floor
    ledge.b = glm::vec3(1.25f);
    ledge.radius = 0.35f;
    ledge.yaw = plan.ledgeHeading * degrees;
    plan.layout.features.push_back(ledge);
    return rocks;
}

// The rock from its sampled grid: polygonised, stray bubbles dropped, normals and texture
// coordinates added.
MeshData rockSurface(const CaveField& field, const SampleGrid& grid, const Noise& noise, bool fieldNormals) {
    MeshData rock = keepLargestPiece(polygonise(grid));
    finishRock(rock, field, grid, noise, fieldNormals);
    return rock;
}

// The first key on its pedestal, the second on its ledge, the door across the last passage facing
// back west with the lamp beyond it, and the bricked-up way in behind the start with a torch either
// side. The entrance torches' brackets go into `brackets`.
void placeProps(LevelData& level, const CaveField& field, const KeyRocks& rocks, std::uint32_t noiseSeed,
                MeshData& brackets, bool verbose) {
    const CavePlan& plan = level.plan;
    const float pedestalTop = rocks.pedestalFloor + pedestalHeight;
    MeshData key1, key2;
    key1.append(makeKey(1),
                glm::translate(glm::mat4(1.0f),
                               glm::vec3(plan.pedestal.x, pedestalTop + 0.031f * keyScale, plan.pedestal.y)) *
                    glm::rotate(glm::mat4(1.0f), 0.6f, glm::vec3(0, 1, 0)));
    const glm::vec3 ledgeTop = rocks.ledge.a + glm::vec3(0.0f, 1.25f, 0.0f) - rocks.ledgeDirection * 0.55f;
    key2.append(makeKey(2),
                glm::translate(glm::mat4(1.0f), ledgeTop + glm::vec3(0.0f, 0.031f * keyScale, 0.0f)) *
                    glm::rotate(glm::mat4(1.0f), -plan.ledgeHeading * degrees + 1.2f, glm::vec3(0, 1, 0)));
    level.key1 = key1.cornerCentroid();
    level.key2 = key2.cornerCentroid();
    level.cave.meshes.push_back({"Key_1", std::move(key1)});
    MeshData pedestalMesh;
    pedestalMesh.append(
        makePedestal(),
        glm::translate(glm::mat4(1.0f), glm::vec3(plan.pedestal.x, rocks.pedestalFloor, plan.pedestal.y)));
    level.cave.meshes.push_back({"Pedestal", std::move(pedestalMesh)});
    level.cave.meshes.push_back({"Key_2", std::move(key2)});

    const float doorFloor = field.floorHeight(plan.doorX - 1.0f, plan.doorZ);
    const glm::mat4 doorPlace =
        glm::translate(glm::mat4(1.0f), glm::vec3(plan.doorX, doorFloor, plan.doorZ)) *
        glm::rotate(glm::mat4(1.0f), -1.5707963f, glm::vec3(0, 1, 0));
    MeshData door, doorWall;
    door.append(makeDoor(), doorPlace);
    doorWall.append(makeDoorWall(noiseSeed ^ 0xd00dU), doorPlace);
    checkSealed(field, doorPlace, {-6.5f, -0.3f}, {6.5f, 10.3f}, "door wall", verbose);
    level.door = door.cornerCentroid();
    level.cave.meshes.push_back({"Door", std::move(door)});
    level.cave.meshes.push_back({"DoorFrame", std::move(doorWall)});
    level.cave.lights.push_back(
        {"Lamp", transformPoint(doorPlace, glm::vec3(0.0f, 3.6f, -2.6f)), lampColour, lampReach});

    const glm::mat4 portalPlace =
        glm::translate(glm::mat4(1.0f), glm::vec3(plan.portalX, plan.portalFloor, plan.start.y)) *
        glm::rotate(glm::mat4(1.0f), 1.5707963f, glm::vec3(0, 1, 0));
    MeshData portal;
    portal.append(makePortal(noiseSeed ^ 0xb41cU), portalPlace);
    checkSealed(field, portalPlace, {-portalHalfWidth, -0.6f}, {portalHalfWidth, portalTop}, "entrance wall",
                verbose);
    level.entrance.meshes.push_back({"Entrance", std::move(portal)});
    const MeshData bracket = makeTorchBracket();
    for (int side = 0; side < 2; ++side) {
        const glm::mat4 place = portalPlace * glm::translate(glm::mat4(1.0f), portalTorchSpot(side));
        brackets.append(bracket, place);
        level.entrance.lights.push_back({side ? "Torch_E2" : "Torch_E1",
                                         transformPoint(place, torchFlameOffset()), torchColour, torchReach});
    }
}

// The route: from the start to the nearest place within reach of each goal in turn.
void walkRoute(LevelData& level, const CaveField& field, const WalkGrid& walk, bool verbose) {
    struct Goal {
        const char* kind;
        glm::vec3 target;
    };
    const Goal goals[] = {{"key1", level.key1}, {"key2", level.key2}, {"door", level.door}};
    glm::vec2 at = level.plan.start;
    level.route.push_back({"start", glm::vec3(at.x, field.floorHeight(at.x, at.y), at.y)});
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
            level.route.push_back({i + 1 == leg.size() ? goal.kind : "walk",
                                   glm::vec3(leg[i].x, field.floorHeight(leg[i].x, leg[i].y), leg[i].y)});
        at = leg.back();
    }
    for (std::size_t i = 1; i < level.route.size(); ++i)
        level.routeLength += glm::length(level.route[i].floor - level.route[i - 1].floor);
}

// Drop points spread over all the floor the player can stand on (not the sealed ends).
void spreadFloorPoints(LevelData& level, const WalkGrid& walk) {
    for (int z = 0; z < walk.nz; z += 20)
        for (int x = 0; x < walk.nx; x += 20) {
            const std::size_t i = walk.index(x, z);
            const glm::vec2 c = walk.centre(x, z);
            if (walk.clearance[i] >= capsuleClearance && c.x > level.plan.portalX + 1.5f &&
                c.x < level.plan.doorX - 0.8f)
                level.floorPoints.emplace_back(c.x, walk.floorY[i], c.y);
        }
}

// The narrowest and lowest places along the way, and what was built.
void report(const LevelData& level, const CaveField& field) {
    if (!level.route.empty()) {
        // The narrowest and lowest places along the way.
        float narrowest = 1e9f, lowest = 1e9f;
        glm::vec3 narrowAt(0.0f), lowAt(0.0f);
        for (std::size_t i = 1; i < level.route.size(); ++i) {
            const glm::vec3 a = level.route[i - 1].floor, b = level.route[i].floor;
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
    std::size_t triangles = 0;
    for (const NamedMesh& mesh : level.cave.meshes) {
        triangles += mesh.mesh.triangleCount();
        std::printf("  %s: %zu triangles\n", mesh.name.c_str(), mesh.mesh.triangleCount());
    }
    std::printf("Cave: %zu triangles (rock %zu), %zu lights; entrance %zu triangles, %zu lights\n", triangles,
                level.cave.meshes[0].mesh.triangleCount(), level.cave.lights.size(),
                level.entrance.meshes[0].mesh.triangleCount(), level.entrance.lights.size());
    std::printf("Route: %zu waypoints, %.1f m, %.1f s at %.1f m/s; %zu drop points\n", level.route.size(),
                level.routeLength, level.routeLength / player::walkSpeed, player::walkSpeed,
                level.floorPoints.size());
}

double threadSeconds() {
    return threadProcessorSeconds();
}

// Notes each stage's processor time when asked to.
class StageClock {
public:
    explicit StageClock(std::vector<StageTime>* times) : times(times), last(threadSeconds()) {}
    void stage(const char* name) {
        if (!times)
            return;
        const double now = threadSeconds();
        times->push_back({name, now - last});
        last = now;
    }
    // A stage timed elsewhere (on another thread).
    void add(const char* name, double seconds) {
        if (times)
            times->push_back({name, seconds});
    }
    // Leaves out the time since the last stage.
    void skip() { last = threadSeconds(); }

private:
    std::vector<StageTime>* times;
    double last;
};

} // namespace

MapWindow shippedMapWindow() {
    return {caveMap::minX, caveMap::minZ, caveMap::size};
}

std::uint32_t caveNoiseSeed(std::uint32_t levelSeed) {
    return levelSeed == shippedCaveSeed ? caveSeed : mixBits(levelSeed ^ 0x6a09e667U);
}

CavePlan planForSeed(std::uint32_t levelSeed) {
    return levelSeed == shippedCaveSeed ? makeCavePlan() : generateCavePlan(levelSeed);
}

LevelData generateLevel(std::uint32_t seed, const GenerateOptions& options) {
    StageClock clock(options.times);
    const bool shipped = seed == shippedCaveSeed;
    const bool verbose = options.verbose;
    LevelData level;
    level.seed = seed;
    level.mapWindow = shippedMapWindow();
    level.plan = planForSeed(seed);
    const std::uint32_t noiseSeed = caveNoiseSeed(seed);
    const Noise noise(noiseSeed ^ 0x5eedU);
    clock.stage("plan");

    const KeyRocks rocks = addRockFeatures(level.plan, noiseSeed);
    const CaveField field(level.plan.layout, noiseSeed);
    clock.stage("features");
    // The rock's samples split in two halves along z; the far half, then the shipped cave's own walk
    // grid (its route and drop points) and the map, read the field alone, so with two threads they go
    // beside the near half and the rock's surface. Only the shipped cave measures a floor of its own:
    // a generated cave's way is the one its proof finds.
    SampleGrid grid = rockGrid(field, shipped ? shippedCellSize : generatedCellSize);
    const int half = grid.nz / 2;
    WalkGrid walk;
    double farSeconds = 0.0, floorSeconds = 0.0, mapSeconds = 0.0;
    // Coarse to fine, the two halves of each pass side by side, meeting between passes.
    const std::vector<int> spacings = samplingSpacings(shipped || options.sampleEveryPoint);
    PassBarrier barrier;
    const auto samplePasses = [&](int zFrom, int zTo) {
        for (std::size_t pass = 0; pass < spacings.size(); ++pass) {
            sampleSlices(field, grid, zFrom, zTo, spacings[pass], pass == 0);
            if (options.twoThreads)
                barrier.arriveAndWait();
        }
    };
    // The floor (the shipped cave's own) and the map, after the far half's sampling.
    const auto measure = [&] {
        double start = threadSeconds();
        if (shipped) {
            walk = measureFloor(field);
            floorSeconds = threadSeconds() - start;
        }
        if (options.drawMap) {
            start = threadSeconds();
            level.map = drawMap(field, level.mapWindow);
            mapSeconds = threadSeconds() - start;
        }
    };
    std::thread helper;
    double nearSeconds = 0.0;
    double start = threadSeconds();
    if (options.twoThreads) {
        helper = std::thread([&] {
            const double farStart = threadSeconds();
            samplePasses(half, grid.nz);
            farSeconds = threadSeconds() - farStart;
            measure();
        });
        samplePasses(0, half);
        nearSeconds = threadSeconds() - start;
    } else {
        // One thread: each pass over the whole grid before the next.
        for (std::size_t pass = 0; pass < spacings.size(); ++pass)
            sampleSlices(field, grid, 0, grid.nz, spacings[pass], pass == 0);
        nearSeconds = threadSeconds() - start;
        measure();
    }
    start = threadSeconds();
    level.cave.meshes.push_back({"Cave", rockSurface(field, grid, noise, options.fieldNormals || shipped)});
    const double surfaceSeconds = threadSeconds() - start;
    if (helper.joinable())
        helper.join();
    clock.add("field", nearSeconds + farSeconds);
    clock.add("surface", surfaceSeconds);
    if (shipped)
        clock.add("floor", floorSeconds);
    if (options.drawMap)
        clock.add("map", mapSeconds);
    clock.skip();

    MeshData brackets;
    placeProps(level, field, rocks, noiseSeed, brackets, verbose);
    const CavePlan& plan = level.plan;
    const float startFloor = field.floorHeight(plan.start.x, plan.start.y);
    // The shipped cave keeps the game's own spawn to the bit.
    level.spawn = shipped ? tuning::playerSpawn
                          : glm::vec3(plan.start.x, startFloor + tuning::playerSpawn.y, plan.start.y);
    level.spawnYaw = plan.startYaw;
    clock.stage("props");
    if (shipped) {
        walkRoute(level, field, walk, verbose);
        clock.stage("route");
    }
    // A generated cave's route is its proof's, lit once found (lightProvenRoute): here only the
    // plan's own torches.
    hangTorches(level, field, brackets, verbose);
    level.cave.meshes.push_back({"Torches", std::move(brackets)});
    clock.stage("torches");
    if (shipped)
        spreadFloorPoints(level, walk);
    if (verbose)
        report(level, field);
    return level;
}

Image generateLevelMap(std::uint32_t seed) {
    CavePlan plan = planForSeed(seed);
    const std::uint32_t noiseSeed = caveNoiseSeed(seed);
    addRockFeatures(plan, noiseSeed);
    return drawMap(CaveField(plan.layout, noiseSeed), shippedMapWindow());
}

bool lightProvenRoute(LevelData& level, const std::vector<RouteCorner>& route, bool twoThreads,
                      double* helperSeconds) {
    if (level.seed == shippedCaveSeed)
        return false;
    // The level keeps its plan with every rock feature, so this is the field it was carved from.
    const CaveField field(level.plan.layout, caveNoiseSeed(level.seed));
    return lightDarkStretches(level, field, route, routeLitWithin, twoThreads, helperSeconds) > 0;
}

ProvenLevel proveGeneratedSeed(std::uint32_t seed, const ProofSettings& settings,
                               const GenerateOptions& options) {
    std::vector<StageTime> stages;
    double lightingSeconds = 0.0;
    // The minimap is for the player alone: with two threads a candidate's is drawn once its route is
    // found, beside its lighting and replay, which leave a processor free (and none for a candidate
    // without a way out).
    std::future<Image> map;
    double mapSeconds = 0.0;
    CaveLayout layout;
    std::uint32_t noiseSeed = 0;
    ProvenLevel proven = proveSeed(
        seed,
        [&](std::uint32_t subSeed, LevelData& level) {
            GenerateOptions timed = options;
            stages.clear();
            lightingSeconds = 0.0;
            timed.times = &stages;
            timed.drawMap = !options.twoThreads;
            level = generateLevel(subSeed, timed);
            if (map.valid())
                map.wait();
            map = {};
            layout = level.plan.layout;
            noiseSeed = caveNoiseSeed(subSeed);
            if (options.times)
                options.times->insert(options.times->end(), stages.begin(), stages.end());
            return true;
        },
        8, settings,
        [&](LevelData& level, const std::vector<RouteCorner>& route) {
            if (options.twoThreads && !map.valid())
                map = std::async(std::launch::async,
                                 [&layout, noiseSeed, window = level.mapWindow, &mapSeconds] {
                                     const double start = threadSeconds();
                                     Image image = drawMap(CaveField(layout, noiseSeed), window);
                                     mapSeconds = threadSeconds() - start;
                                     return image;
                                 });
            double helperSeconds = 0.0;
            const double start = threadSeconds();
            const bool changed = lightProvenRoute(level, route, options.twoThreads, &helperSeconds);
            // Every round since the level was built: the proven attempt's, in the end.
            lightingSeconds += threadSeconds() - start + helperSeconds;
            return changed;
        });
    if (map.valid()) {
        // The last candidate's: the proven one's when there is one.
        Image image = map.get();
        if (proven.proven)
            proven.level.map = std::move(image);
        stages.push_back({"map", mapSeconds});
        if (options.times)
            options.times->push_back({"map", mapSeconds});
    }
    if (!proven.proven)
        return proven;
    // The last level built is the proven one.
    proven.buildStages = std::move(stages);
    proven.buildStages.push_back({"lighting", lightingSeconds});
    LevelData& level = proven.level;
    level.route.clear();
    for (const RouteCorner& corner : proven.proof.route) {
        static const char* const kinds[] = {"start", "walk", "key1", "key2", "door"};
        level.route.push_back({kinds[static_cast<int>(corner.kind)], corner.floor});
    }
    level.routeLength = proven.proof.routeLength;
    return proven;
}

std::string describeCaveStages(const ProvenLevel& proven) {
    std::string text;
    char line[200];
    for (const StageTime& stage : proven.buildStages) {
        std::snprintf(line, sizeof line, "Cave stage %-9s %7.1f ms of processor\n", stage.name.c_str(),
                      stage.seconds * 1000.0);
        text += line;
    }
    const ProofTimings& last = proven.proof.timings;
    std::snprintf(line, sizeof line,
                  "Cave build: %.1f ms; proof: %d run(s), %.1f ms (the last: voxelise %.1f, search %.1f, "
                  "colliders %.1f, replay %.1f ms)\n",
                  proven.buildMs, proven.proofs, proven.proofMs, last.voxeliseMs, last.searchMs, last.cookMs,
                  last.replayMs);
    text += line;
    std::snprintf(line, sizeof line, "Cave sub-seeds tried: %u (built from %u); route %.1f s%s",
                  proven.attempts, proven.builtSeed, proven.proof.routeSeconds,
                  proven.proven ? "" : " (not proven)");
    text += line;
    return text;
}
