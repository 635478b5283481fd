#include "level/plan_generator.h"

#include "level/noise.h"

#include "world/cave_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace {

// The lattice the halls sit on: five columns west to east, six rows north to south. The entrance
// is in the first column, the door hall in the last; the door's passage runs on east of it.
constexpr int columns = 5;
constexpr int rows = 6;
// Columns and rows are spaced afresh for every seed and the rows shifted north or south inside
// the minimap's window, so no two caves put their halls in the same places.
constexpr float firstColumnX = 6.0f;
constexpr float columnSpacing[2] = {25.0f, 29.5f};
constexpr float rowSpacing[2] = {24.0f, 27.0f};
// The minimap window's north and south edges (z), less a hall's reach and a margin.
constexpr float northmostRow = caveMap::minZ + 12.0f;
constexpr float southmostRow = caveMap::minZ + caveMap::size - 12.0f;
// Where the door stands east of its hall's centre, and where its passage begins and ends.
constexpr float doorFromHall = 14.0f;
constexpr float maxDrift = 6.0f;
const float radiansPerDegree = 0.017453292f;

enum class Role { None, Entrance, Way, Key1, Key2, Door, Grotto };

struct Node {
    Role role = Role::None;
    int chamber = -1;
    float floorY = 0.0f;
    std::array<bool, 4> linked{}; // east, south, west, north
};

const int stepX[4] = {1, 0, -1, 0};
const int stepZ[4] = {0, 1, 0, -1};

int nodeIndex(int column, int row) {
    return row * columns + column;
}
int columnOf(int index) {
    return index % columns;
}
int rowOf(int index) {
    return index / columns;
}

// The lattice neighbour one step along a direction, or -1 outside it.
int neighbour(int index, int direction) {
    const int column = columnOf(index) + stepX[direction], row = rowOf(index) + stepZ[direction];
    return column < 0 || row < 0 || column >= columns || row >= rows ? -1 : nodeIndex(column, row);
}

int directionBetween(int from, int to) {
    for (int direction = 0; direction < 4; ++direction)
        if (neighbour(from, direction) == to)
            return direction;
    return -1;
}

class PlanBuilder {
public:
    explicit PlanBuilder(std::uint32_t seed) : random(mixBits(seed ^ 0x3c6ef372U)), nodes(columns * rows) {
        columnX[0] = firstColumnX;
        for (int c = 1; c < columns; ++c)
            columnX[c] = columnX[c - 1] + random.range(columnSpacing[0], columnSpacing[1]);
        rowZ[0] = 0.0f;
        for (int r = 1; r < rows; ++r)
            rowZ[r] = rowZ[r - 1] + random.range(rowSpacing[0], rowSpacing[1]);
        // The rows bend north or south from column to column, as far as the window leaves room,
        // so even caves with the same lattice walk put their halls elsewhere.
        for (int c = 1; c < columns; ++c)
            columnDrift[c] = columnDrift[c - 1] + random.range(-maxDrift, maxDrift);
        const auto [lowest, highest] = std::minmax_element(columnDrift.begin(), columnDrift.end());
        const float slack = southmostRow - northmostRow - rowZ[rows - 1];
        const float spread = *highest - *lowest;
        const float fit = spread > 0.8f * slack ? 0.8f * slack / spread : 1.0f;
        for (float& drift : columnDrift)
            drift *= fit;
        const float shift = random.range(northmostRow - *lowest, southmostRow - rowZ[rows - 1] - *highest);
        for (float& z : rowZ)
            z += shift;
    }

    CavePlan build();

private:
    int pick(int count) {
        return std::min(count - 1, static_cast<int>(random.next() * static_cast<float>(count)));
    }
    float halfStep() { return 0.5f * static_cast<float>(pick(3) - 1); }

    std::vector<int> wayFromEntrance(int entrance);
    int branchFrom(const std::vector<int>& candidates, Role role);
    void addHall(int index, Role role);
    void link(int from, int to);
    glm::vec2 centreOf(int index) const { return plan.layout.chambers[nodes[index].chamber].centre; }
    const Chamber& chamberOf(int index) const { return plan.layout.chambers[nodes[index].chamber]; }
    int freeDirection(int index);
    void addLoop();
    bool clearOfPassages(const glm::vec2& xz, float margin) const;
    void placeKeys(int key1, int key2);

    Sequence random;
    std::vector<Node> nodes;
    std::array<float, columns> columnX{};
    std::array<float, rows> rowZ{};
    std::array<float, columns> columnDrift{}; // metres south of the rows' places, by column
    CavePlan plan;
    int grottoes = 0;
};

std::vector<int> PlanBuilder::wayFromEntrance(int entrance) {
    // A walk that never turns back west and turns north or south at most three times, so the way
    // is long enough to explore and short enough to run in the time.
    std::vector<int> way{entrance};
    int turns = 0, at = entrance;
    int lastTurn = -1;
    while (columnOf(at) < columns - 1) {
        int direction = 0;
        const float draw = random.next();
        if (turns < 4 && draw < 0.55f) {
            const int side = draw < 0.275f ? 1 : 3;
            // Never straight back along the last turn's opposite.
            const int wanted = lastTurn >= 0 && side == (lastTurn + 2) % 4 ? lastTurn : side;
            const int next = neighbour(at, wanted);
            // The outermost rows are left for the halls that branch off the way.
            if (next >= 0 && rowOf(next) > 0 && rowOf(next) < rows - 1 && nodes[next].role == Role::None &&
                std::find(way.begin(), way.end(), next) == way.end()) {
                direction = wanted;
                ++turns;
                lastTurn = wanted;
            }
        }
        if (direction == 0)
            lastTurn = -1;
        at = neighbour(at, direction);
        way.push_back(at);
    }
    return way;
}

void PlanBuilder::addHall(int index, Role role) {
    Node& node = nodes[index];
    node.role = role;
    node.chamber = static_cast<int>(plan.layout.chambers.size());
    Chamber chamber;
    const int column = columnOf(index), row = rowOf(index);
    chamber.centre = glm::vec2(columnX[column], rowZ[row] + columnDrift[column]);
    chamber.floorY = node.floorY;
    switch (role) {
    case Role::Entrance:
        // The bricked-up way in needs its hall where the entrance passage expects it.
        chamber.name = "Entrance";
        chamber.halfSize = {10.0f, 8.5f};
        chamber.ceiling = 9.0f;
        break;
    case Role::Door:
        chamber.name = "DoorHall";
        chamber.centre.y += random.range(-2.5f, 2.5f);
        chamber.halfSize = {9.0f, 8.0f};
        chamber.ceiling = 10.0f;
        break;
    case Role::Grotto:
        chamber.name = "Grotto" + std::to_string(++grottoes);
        chamber.centre += glm::vec2(random.range(-3.0f, 3.0f), random.range(-3.5f, 3.5f));
        chamber.halfSize = {random.range(4.5f, 6.0f), random.range(4.5f, 5.5f)};
        chamber.ceiling = random.range(7.0f, 8.0f);
        break;
    default:
        chamber.name = role == Role::Key1   ? "KeyHall1"
                       : role == Role::Key2 ? "KeyHall2"
                                            : "Hall" + std::to_string(index);
        chamber.centre += glm::vec2(random.range(-3.0f, 3.0f), random.range(-3.5f, 3.5f));
        // Great halls and small junctions along the way; the keys always get a hall.
        if (role == Role::Way && random.next() < 0.45f) {
            chamber.halfSize = {random.range(5.0f, 6.5f), random.range(5.0f, 6.5f)};
            chamber.ceiling = random.range(8.0f, 9.5f);
        } else {
            chamber.halfSize = {random.range(7.0f, 10.0f), random.range(6.0f, 8.5f)};
            chamber.ceiling = random.range(9.0f, 12.5f);
        }
        break;
    }
    plan.layout.chambers.push_back(chamber);
}

// A winding passage from one hall to its lattice neighbour, from a few metres inside the one to a
// few metres inside the other.
void PlanBuilder::link(int from, int to) {
    const int direction = directionBetween(from, to);
    nodes[from].linked[direction] = true;
    nodes[to].linked[(direction + 2) % 4] = true;
    const Chamber &a = chamberOf(from), &b = chamberOf(to);
    const glm::vec2 along(static_cast<float>(stepX[direction]), static_cast<float>(stepZ[direction]));
    const glm::vec2 across(-along.y, along.x);
    const float reachA = std::fabs(glm::dot(a.halfSize, glm::abs(along)));
    const float reachB = std::fabs(glm::dot(b.halfSize, glm::abs(along)));
    const glm::vec2 p0 = a.centre + along * (reachA - 3.0f);
    const glm::vec2 p3 = b.centre - along * (reachB - 3.0f);
    // It winds through controls a third and two thirds of the way, swaying no more than the rock
    // between the halls allows, and its floor climbs evenly all the way, so even a short passage
    // stays gentle to walk.
    const float gap = glm::dot(b.centre - a.centre, along) - reachA - reachB;
    const float sway = std::clamp(gap * 0.5f, 0.5f, 4.0f);
    const glm::vec2 p1 = p0 + (p3 - p0) * (1.0f / 3.0f) + across * random.range(-sway, sway);
    const glm::vec2 p2 = p0 + (p3 - p0) * (2.0f / 3.0f) + across * random.range(-sway, sway);
    const float rise = b.floorY - a.floorY;
    Tunnel tunnel;
    tunnel.name = a.name + "To" + b.name;
    tunnel.controls = {{p0.x, a.floorY, p0.y},
                       {p1.x, a.floorY + rise / 3.0f, p1.y},
                       {p2.x, a.floorY + rise * (2.0f / 3.0f), p2.y},
                       {p3.x, b.floorY, p3.y}};
    tunnel.floorWidth = random.range(5.0f, 6.0f);
    tunnel.clearHeight = random.range(6.8f, 8.0f);
    plan.layout.tunnels.push_back(tunnel);
}

// A free lattice place next to one of the candidates, made a hall of the given role and linked to
// it; -1 when there is none.
int PlanBuilder::branchFrom(const std::vector<int>& candidates, Role role) {
    std::vector<std::pair<int, int>> options; // (from, to)
    for (const int from : candidates)
        for (int direction = 0; direction < 4; ++direction) {
            const int to = neighbour(from, direction);
            if (to >= 0 && nodes[to].role == Role::None)
                options.emplace_back(from, to);
        }
    if (options.empty())
        return -1;
    const auto [from, to] = options[static_cast<std::size_t>(pick(static_cast<int>(options.size())))];
    nodes[to].floorY = std::clamp(nodes[from].floorY + halfStep(), -2.5f, 2.5f);
    addHall(to, role);
    link(from, to);
    return to;
}

void PlanBuilder::addLoop() {
    // Every way through one to three free lattice places from a hall of the way to another (the
    // door hall and the entrance count); where there is none, a key's hall may end one.
    std::vector<std::vector<int>> options;
    for (const bool keysToo : {false, true}) {
        const auto end = [&](int index) {
            const Role role = nodes[index].role;
            return role == Role::Way || role == Role::Door || role == Role::Entrance ||
                   (keysToo && (role == Role::Key1 || role == Role::Key2));
        };
        std::vector<int> path;
        const std::function<void(int)> extend = [&](int at) {
            for (int direction = 0; direction < 4; ++direction) {
                const int next = neighbour(at, direction);
                if (next < 0 || std::find(path.begin(), path.end(), next) != path.end())
                    continue;
                if (path.size() >= 2 && end(next) && next > path.front()) {
                    options.push_back(path);
                    options.back().push_back(next);
                } else if (nodes[next].role == Role::None && path.size() < 4) {
                    path.push_back(next);
                    extend(next);
                    path.pop_back();
                }
            }
        };
        for (int from = 0; from < columns * rows; ++from)
            if (end(from)) {
                path = {from};
                extend(from);
            }
        if (!options.empty())
            break;
    }
    // Floors close enough to step between in half metres.
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [&](const std::vector<int>& loop) {
                                     return std::fabs(nodes[loop.front()].floorY -
                                                      nodes[loop.back()].floorY) >
                                            0.5f * static_cast<float>(loop.size() - 1);
                                 }),
                  options.end());
    if (options.empty())
        return;
    // The shorter loops leave room for the grottoes.
    std::size_t shortest = options.front().size();
    for (const std::vector<int>& option : options)
        shortest = std::min(shortest, option.size());
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [&](const std::vector<int>& loop) {
                                     return loop.size() > std::max<std::size_t>(shortest, 4);
                                 }),
                  options.end());
    const std::vector<int>& loop = options[static_cast<std::size_t>(pick(static_cast<int>(options.size())))];
    // Floors step at most half a metre a passage, towards the far end.
    const float endFloor = nodes[loop.back()].floorY;
    for (std::size_t i = 1; i + 1 < loop.size(); ++i) {
        const float from = nodes[loop[i - 1]].floorY;
        const float towards = std::clamp(endFloor - from, -0.5f, 0.5f);
        nodes[loop[i]].floorY = from + towards;
        addHall(loop[i], Role::Way);
    }
    for (std::size_t i = 1; i < loop.size(); ++i)
        link(loop[i - 1], loop[i]);
}

// Whether a ground-plan point keeps `margin` beyond the floor of every passage.
bool PlanBuilder::clearOfPassages(const glm::vec2& xz, float margin) const {
    for (const Tunnel& tunnel : plan.layout.tunnels)
        for (const glm::vec3& p : tunnelCentreLine(tunnel, 0.5f))
            if (glm::length(glm::vec2(p.x, p.z) - xz) < tunnel.floorWidth * 0.5f + margin)
                return false;
    return true;
}

// A direction from a hall with no passage leaving that way (east first for none at all).
int PlanBuilder::freeDirection(int index) {
    std::vector<int> free;
    for (int direction = 0; direction < 4; ++direction)
        if (!nodes[index].linked[direction])
            free.push_back(direction);
    return free.empty() ? 0 : free[static_cast<std::size_t>(pick(static_cast<int>(free.size())))];
}

void PlanBuilder::placeKeys(int key1, int key2) {
    // The first key on a pedestal towards the far side of its hall, a torch beside it.
    {
        const Chamber& hall = chamberOf(key1);
        const int direction = freeDirection(key1);
        const glm::vec2 away(static_cast<float>(stepX[direction]), static_cast<float>(stepZ[direction]));
        const glm::vec2 side(-away.y, away.x);
        const float reach = std::fabs(glm::dot(hall.halfSize, glm::abs(away)));
        plan.pedestal = hall.centre + away * (0.5f * reach) + side * random.range(-2.0f, 2.0f);
        const float sign = random.next() < 0.5f ? 1.0f : -1.0f;
        const glm::vec2 towards = side * sign;
        plan.torches.push_back({hall.centre + away * (0.25f * reach) - towards * 2.0f,
                                std::atan2(towards.y, towards.x) / radiansPerDegree});
    }
    // The second on a ledge against a wall no passage opens in, lit from the hall's middle.
    {
        const Chamber& hall = chamberOf(key2);
        const int direction = freeDirection(key2);
        plan.ledgeFrom = hall.centre;
        plan.ledgeHeading = 90.0f * static_cast<float>(direction) + random.range(-20.0f, 20.0f);
        plan.torches.push_back({hall.centre, plan.ledgeHeading});
    }
}

CavePlan PlanBuilder::build() {
    const int entrance = nodeIndex(0, 1 + pick(rows - 2));
    nodes[entrance].floorY = 0.0f;
    addHall(entrance, Role::Entrance);
    const glm::vec2 start = centreOf(entrance) - glm::vec2(6.0f, 0.0f);

    const std::vector<int> way = wayFromEntrance(entrance);
    for (std::size_t i = 1; i < way.size(); ++i) {
        Node& node = nodes[way[i]];
        node.floorY = std::clamp(nodes[way[i - 1]].floorY + halfStep(), -2.5f, 2.5f);
        addHall(way[i], i + 1 == way.size() ? Role::Door : Role::Way);
        link(way[i - 1], way[i]);
    }
    // The player starts facing the mouth of the first passage of the way, the one out of the
    // entrance hall.
    const glm::vec3 mouth = plan.layout.tunnels.front().controls.front();
    const float startYaw = std::atan2(mouth.z - start.y, mouth.x - start.x) / radiansPerDegree;

    // Each key off its own half of the way; where no lattice place is free, a hall on the way holds it.
    const std::size_t half = way.size() / 2;
    const std::vector<int> firstHalf(way.begin() + 1, way.begin() + static_cast<std::ptrdiff_t>(half) + 1);
    const std::vector<int> secondHalf(way.begin() + static_cast<std::ptrdiff_t>(half), way.end() - 1);
    int key1 = branchFrom(firstHalf, Role::Key1);
    if (key1 < 0)
        key1 = firstHalf.back();
    int key2 = branchFrom(secondHalf.empty() ? firstHalf : secondHalf, Role::Key2);
    if (key2 < 0)
        key2 = way[way.size() - 2];

    // A loop or two: a second way between two halls of the way, through one to three new halls.
    const int wantedLoops = 1 + pick(2);
    for (int i = 0; i < wantedLoops; ++i)
        addLoop();

    // Dead ends off the way and the loops, or further on from another grotto; never off the
    // entrance, the door hall or a key's hall.
    const int deadEnds = 3 + pick(2);
    for (int i = 0; i < deadEnds; ++i) {
        std::vector<int> inside;
        for (int j = 0; j < columns * rows; ++j)
            if (nodes[j].role == Role::Way || nodes[j].role == Role::Grotto)
                inside.push_back(j);
        branchFrom(inside, Role::Grotto);
    }

    // The entrance passage west of the start, and the door's passage east of its hall.
    Tunnel stub;
    stub.name = "EntranceStub";
    stub.controls = {
        {start.x - 1.0f, 0.0f, start.y}, {start.x - 8.0f, 0.0f, start.y}, {start.x - 14.0f, 0.0f, start.y}};
    stub.floorWidth = 8.0f;
    stub.clearHeight = 8.5f;
    plan.layout.tunnels.insert(plan.layout.tunnels.begin(), stub);
    const Chamber& doorHall = chamberOf(way.back());
    plan.doorX = doorHall.centre.x + doorFromHall;
    plan.doorZ = doorHall.centre.y;
    Tunnel doorPassage;
    doorPassage.name = "DoorPassage";
    for (const float x : {4.0f, 11.0f, 19.0f})
        doorPassage.controls.emplace_back(doorHall.centre.x + x, doorHall.floorY, doorHall.centre.y);
    plan.layout.tunnels.push_back(doorPassage);

    plan.start = start;
    plan.startYaw = startYaw;
    plan.portalX = start.x - 8.0f;
    plan.portalFloor = 0.0f;
    placeKeys(key1, key2);
    plan.torches.insert(plan.torches.begin(), TorchSpot{start + glm::vec2(4.0f, 2.0f), 90.0f});
    plan.torches.push_back({{plan.doorX - 12.0f, plan.doorZ - 3.0f}, -90.0f});
    plan.torches.push_back({{plan.doorX - 12.0f, plan.doorZ + 3.0f}, 90.0f});

    // Stalactites in every hall but the grottoes, bar one; a pillar or two where the way crosses a hall.
    int keptGrotto = -1;
    std::vector<int> pillarHalls;
    for (int i = 0; i < columns * rows; ++i) {
        const Node& node = nodes[i];
        if (node.role == Role::None)
            continue;
        if (node.role == Role::Grotto && keptGrotto >= 0)
            continue;
        if (node.role == Role::Grotto)
            keptGrotto = i;
        plan.spikeChambers.push_back(node.chamber);
        if (node.role == Role::Way)
            pillarHalls.push_back(i);
    }
    std::sort(plan.spikeChambers.begin(), plan.spikeChambers.end());
    const int pillars = std::min(static_cast<int>(pillarHalls.size()), pick(3));
    for (int i = 0; i < pillars; ++i) {
        const std::size_t chosen = static_cast<std::size_t>(pick(static_cast<int>(pillarHalls.size())));
        const Chamber& hall = chamberOf(pillarHalls[chosen]);
        // Never in a passage's mouth, where it would close the way.
        for (int attempt = 0; attempt < 6; ++attempt) {
            const float angle = random.range(0.0f, 6.2831853f);
            const glm::vec2 at =
                hall.centre + glm::vec2(std::cos(angle), std::sin(angle)) * hall.halfSize * 0.4f;
            if (clearOfPassages(at, 4.5f)) {
                plan.pillars.push_back(at);
                break;
            }
        }
        pillarHalls.erase(pillarHalls.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    return plan;
}

} // namespace

CavePlan generateCavePlan(std::uint32_t seed) {
    return PlanBuilder(seed).build();
}
