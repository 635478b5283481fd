// The cave generator without a window: plans, seeds, bytes and minimaps.
#include "level/cave_build.h"
#include "level/level_data.h"
#include "level/level_model.h"
#include "level/minimap.h"
#include "level/plan_generator.h"

#include "world/tuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

namespace {

// A few seeds a player may type: small, large, and the top of the range.
const std::uint32_t playerSeeds[] = {1U, 77U, 123456789U, 4294967295U};

// FNV-1a over raw bytes: a stable fingerprint of a level's contents.
struct Digest {
    // The standard 64-bit start value. The multiplication in add wraps around, which is well
    // defined for unsigned numbers and part of the algorithm.
    std::uint64_t value = 14695981039346656037ULL;
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 1099511628211ULL;
    }
    // Feeds the elements' raw bytes, so T must be plain data without padding or pointers, or equal
    // levels could give different values. An empty vector leaves the value as it was.
    template <typename T> void add(const std::vector<T>& values) {
        add(values.data(), values.size() * sizeof(T));
    }
    void add(const std::string& text) { add(text.data(), text.size()); }
};

// The order of the fields is part of the fingerprint: moving, adding or dropping one changes the
// pinned values below even when the caves stay the same.
std::uint64_t digestOf(const LevelData& level) {
    Digest digest;
    for (const SceneFile* file : {&level.cave, &level.entrance}) {
        for (const NamedMesh& named : file->meshes) {
            digest.add(named.name);
            digest.add(named.mesh.positions);
            digest.add(named.mesh.normals);
            digest.add(named.mesh.uvs);
            digest.add(named.mesh.indices);
        }
        // The fields go in one by one, since the raw bytes of a whole light would include the
        // string's internal pointers, which differ from run to run.
        for (const SceneLight& light : file->lights) {
            digest.add(light.name);
            digest.add(&light.position, sizeof light.position);
            digest.add(&light.color, sizeof light.color);
            digest.add(&light.reach, sizeof light.reach);
        }
    }
    for (const glm::vec3* point : {&level.spawn, &level.key1, &level.key2, &level.door})
        digest.add(point, sizeof *point);
    digest.add(&level.spawnYaw, sizeof level.spawnYaw);
    digest.add(level.map.pixels);
    for (const RoutePoint& point : level.route) {
        digest.add(point.kind);
        digest.add(&point.floor, sizeof point.floor);
    }
    digest.add(level.floorPoints);
    return digest.value;
}

// The plan as a graph: which hall each end of a passage opens into.
int hallAt(const CavePlan& plan, const glm::vec2& xz) {
    // Halls are tried in the order of the plan, so where two overlap the earlier one gets the
    // point. A point in no hall gives -1.
    for (std::size_t i = 0; i < plan.layout.chambers.size(); ++i) {
        const Chamber& hall = plan.layout.chambers[i];
        // Scales the hall's ellipse to a unit circle. With half sizes (10, 5), an offset of (6, 4)
        // becomes (0.6, 0.8), whose squared length is 1: just on the rim and still inside.
        const glm::vec2 q = (xz - hall.centre) / hall.halfSize;
        if (glm::dot(q, q) <= 1.0f)
            return static_cast<int>(i);
    }
    return -1;
}

// The sets hold a pair of halls once however many passages join it, while the counter takes in
// each such passage. So dead ends are judged by neighbours and loops by passages.
struct PlanGraph {
    std::vector<std::set<int>> links;
    int passagesBetweenHalls = 0;
    // A breadth-first walk that returns a flag per hall. The start must be a valid hall, not the
    // -1 of hallAt, because it is used as an index.
    std::vector<int> reachable(int from) const {
        std::vector<int> seen(links.size(), 0);
        std::queue<int> open;
        open.push(from);
        seen[static_cast<std::size_t>(from)] = 1;
        while (!open.empty()) {
            const int at = open.front();
            open.pop();
            for (const int next : links[static_cast<std::size_t>(at)])
                if (!seen[static_cast<std::size_t>(next)]) {
                    // Marked on entering the queue, not on leaving it, so a hall reached from two
                    // sides is queued once and loops come to an end.
                    seen[static_cast<std::size_t>(next)] = 1;
                    open.push(next);
                }
        }
        return seen;
    }
};

PlanGraph graphOf(const CavePlan& plan) {
    PlanGraph graph;
    graph.links.resize(plan.layout.chambers.size());
    for (const Tunnel& tunnel : plan.layout.tunnels) {
        // Only the two ends of a passage decide what it joins; a hall that it merely crosses on
        // the way gets no link.
        const glm::vec3 a = tunnel.controls.front(), b = tunnel.controls.back();
        const int from = hallAt(plan, {a.x, a.z}), to = hallAt(plan, {b.x, b.z});
        // Leaves out passages that end outside the halls or lead back into the same one, as
        // neither joins two halls.
        if (from >= 0 && to >= 0 && from != to) {
            graph.links[static_cast<std::size_t>(from)].insert(to);
            graph.links[static_cast<std::size_t>(to)].insert(from);
            ++graph.passagesBetweenHalls;
        }
    }
    return graph;
}

// One entry per texel, 1 for floor and 0 for the rest, taken from the alpha: anything above zero
// counts, soft edges included.
std::vector<unsigned char> floorPixels(const Image& map) {
    std::vector<unsigned char> floor(static_cast<std::size_t>(map.width) * map.height);
    for (std::size_t i = 0; i < floor.size(); ++i)
        floor[i] = map.pixels[i * 4 + 3] > 0;
    return floor;
}

TEST(LevelSeedTest, SubSeedsAreFixedDistinctAndNeverTheShippedCave) {
    for (const std::uint32_t seed : {0U, 1U, 2U, 77U, 4294967295U}) {
        EXPECT_EQ(subSeed(seed, 0), seed);
        // The seed itself is in the set from the start, so a retry that falls back on it is
        // reported as a repeat too.
        std::set<std::uint32_t> seen{seed};
        for (std::uint32_t attempt = 1; attempt <= 100; ++attempt) {
            const std::uint32_t derived = subSeed(seed, attempt);
            EXPECT_NE(derived, shippedCaveSeed) << seed << " attempt " << attempt;
            // The second part of insert's result is false when the value was there already.
            EXPECT_TRUE(seen.insert(derived).second) << seed << " attempt " << attempt << " repeats";
            EXPECT_EQ(derived, subSeed(seed, attempt));
        }
    }
    // Pinned: a retry must build the same cave on every build and every machine.
    EXPECT_EQ(subSeed(1U, 1U), 2656161533U);
    EXPECT_EQ(subSeed(77U, 3U), 548933314U);
}

TEST(LevelPlanTest, EverySeedsPlanJoinsStartKeysAndDoorInsideTheMap) {
    const MapWindow window = shippedMapWindow();
    // Holds the hall centres of each plan, so two seeds that draw the same halls make the set
    // smaller than the number of seeds.
    std::set<std::vector<float>> distinct;
    std::set<int> facings;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const CavePlan plan = planForSeed(seed);
        SCOPED_TRACE("seed " + std::to_string(seed));
        const PlanGraph graph = graphOf(plan);
        // The door's hall is the one in which the last passage begins. This relies on the door's
        // passage being last in the list, which the check of its name further down confirms.
        const int start = hallAt(plan, plan.start), key1 = hallAt(plan, plan.pedestal),
                  key2 = hallAt(plan, plan.ledgeFrom),
                  door = hallAt(plan, {plan.layout.tunnels.back().controls.front().x,
                                       plan.layout.tunnels.back().controls.front().z});
        // Fatal, since the start is an index in the walk below and a hall that wasn't found would
        // be -1.
        ASSERT_GE(start, 0);
        ASSERT_GE(key1, 0);
        ASSERT_GE(key2, 0);
        ASSERT_GE(door, 0);
        EXPECT_NE(key1, key2);
        const std::vector<int> seen = graph.reachable(start);
        // Every hall can be reached, so the keys and the door can.
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(seen[i]) << plan.layout.chambers[i].name << " is cut off";
        // Dead ends to get lost in and a loop to find one's way round.
        int deadEnds = 0;
        // A dead end is a hall with a single neighbour. Start and door are left out, as they don't
        // count as places to get lost in.
        for (std::size_t i = 0; i < graph.links.size(); ++i)
            deadEnds +=
                graph.links[i].size() == 1 && static_cast<int>(i) != door && static_cast<int>(i) != start;
        EXPECT_GE(deadEnds, 3) << "two key halls and at least two grottoes";
        // Joining n halls without a loop takes exactly n - 1 passages. As the halls were just
        // shown to be connected, n passages or more mean at least one loop: 9 halls need 8, and
        // the ninth closes a ring.
        EXPECT_GE(graph.passagesBetweenHalls, static_cast<int>(plan.layout.chambers.size())) << "no loop";
        // Everything within the minimap, floors on the half-metre lattice, the door's passage due east.
        for (const Chamber& hall : plan.layout.chambers) {
            // Somewhat larger than the half size, so the hall needs some room to spare: 9.54
            // becomes 10. Testing two opposite corners covers the whole rectangle.
            const glm::vec2 reach = hall.halfSize / 0.954f;
            EXPECT_TRUE(window.contains(hall.centre - reach) && window.contains(hall.centre + reach))
                << hall.name;
            // Doubling turns half metres into whole numbers: 1.5 becomes 3 with no remainder,
            // while 1.3 becomes 2.6 and fails.
            EXPECT_EQ(std::fmod(hall.floorY * 2.0f, 1.0f), 0.0f) << hall.name;
        }
        for (const Tunnel& tunnel : plan.layout.tunnels)
            for (const glm::vec3& control : tunnel.controls)
                EXPECT_TRUE(window.contains({control.x, control.z}, tunnel.floorWidth * 0.5f)) << tunnel.name;
        const Tunnel& doorPassage = plan.layout.tunnels.back();
        EXPECT_EQ(doorPassage.name, "DoorPassage");
        // The passage begins west of the door and runs on for more than three metres behind it.
        EXPECT_LT(doorPassage.controls.front().x, plan.doorX);
        EXPECT_GT(doorPassage.controls.back().x, plan.doorX + 3.0f);
        EXPECT_EQ(plan.portalX, plan.start.x - 8.0f);
        // Facing the mouth of the passage out of the entrance hall, whichever side it leaves by.
        facings.insert(plan.startYaw > 20.0f ? 1 : plan.startYaw < -20.0f ? -1 : 0);
        EXPECT_LT(std::fabs(plan.startYaw), 90.0f);
        std::vector<float> shape;
        for (const Chamber& hall : plan.layout.chambers)
            shape.insert(shape.end(), {hall.centre.x, hall.centre.y});
        distinct.insert(shape);
    }
    EXPECT_EQ(distinct.size(), 300U) << "seeds that draw the same plan";
    EXPECT_EQ(facings.size(), 3U) << "starts facing east and turned to either side";
}

TEST(LevelPlanTest, TheShippedCaveKeepsItsHandDrawnPlan) {
    const CavePlan plan = planForSeed(shippedCaveSeed);
    EXPECT_EQ(plan.layout.chambers.size(), 9U);
    EXPECT_EQ(plan.layout.tunnels.size(), 11U);
    EXPECT_EQ(plan.doorX, 130.0f);
    EXPECT_EQ(caveNoiseSeed(shippedCaveSeed), caveSeed);
}

// Player seeds build the whole cave in memory: twice the same bytes, and the same fingerprint on
// every build (a change that is meant raises levelGeneratorVersion and updates the fingerprint).
TEST(LevelGeneratorTest, ASeedGivesTheSameCaveEveryTime) {
    const std::map<std::uint32_t, std::uint64_t> pinned = {{1U, 0xd245fe211e890e09ULL},
                                                           {123456789U, 0x529470864e036e7aULL}};
    // Each seed here needs an entry in the table above, because at throws for a missing one.
    for (const std::uint32_t seed : {1U, 123456789U}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Two builds in the same process, so anything left over from the first that leaks into the
        // second shows as a difference.
        const LevelData first = generateLevel(seed), second = generateLevel(seed);
        EXPECT_EQ(digestOf(first), digestOf(second));
        // Equal builds alone wouldn't notice a changed generator; the pinned value does, and the
        // message names the version to raise.
        EXPECT_EQ(digestOf(first), pinned.at(seed)) << "generator version " << levelGeneratorVersion;
        // The rock sampled on one thread or two, the map beside it or after it: the same bytes.
        GenerateOptions oneThread;
        oneThread.twoThreads = false;
        EXPECT_EQ(digestOf(generateLevel(seed, oneThread)), digestOf(first));
        EXPECT_EQ(first.seed, seed);
        EXPECT_EQ(first.generatorVersion, levelGeneratorVersion);
        // The minimap alone is the same picture.
        EXPECT_EQ(generateLevelMap(seed).pixels, first.map.pixels);
    }
}

// The rock sampled coarse to fine is the surface every point sampled gives: the same triangles
// corner for corner (the signs decide them), the vertices within a few centimetres.
TEST(LevelGeneratorTest, CoarseToFineSamplingKeepsTheRocksSurface) {
    const std::uint32_t seed = 77U;
    GenerateOptions everyPoint;
    everyPoint.sampleEveryPoint = true;
    // Same seed and two ways of sampling: the default one against the one that evaluates every
    // point.
    const LevelData fast = generateLevel(seed), exact = generateLevel(seed, everyPoint);
    const MeshData &a = fast.cave.meshes.front().mesh, &b = exact.cave.meshes.front().mesh;
    // Fatal, because equal index lists are what makes it right to compare the vertices one to one
    // below.
    ASSERT_EQ(a.indices, b.indices);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    // The largest distance is collected first and checked once, so a difference gives one message
    // instead of thousands.
    float farthest = 0.0f;
    for (std::size_t i = 0; i < a.positions.size(); ++i)
        farthest = std::max(farthest, glm::length(a.positions[i] - b.positions[i]));
    EXPECT_LT(farthest, 0.05f);
    // The small shifts allowed in the rock don't reach the map, which has to be identical.
    EXPECT_EQ(fast.map.pixels, exact.map.pixels);
}

TEST(LevelGeneratorTest, EveryPlayerSeedGivesAWholeCaveWithAWayOut) {
    for (const std::uint32_t seed : playerSeeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const LevelData level = generateLevel(seed);
        std::vector<std::string> names;
        for (const NamedMesh& named : level.cave.meshes) {
            names.push_back(named.name);
            EXPECT_GT(named.mesh.triangleCount(), 0U) << named.name;
            EXPECT_EQ(named.mesh.normals.size(), named.mesh.positions.size()) << named.name;
        }
        // The order counts as well as the names: the sampling test above takes the first mesh for
        // the rock.
        EXPECT_EQ(names, (std::vector<std::string>{"Cave", "Key_1", "Pedestal", "Key_2", "Door", "DoorFrame",
                                                   "Torches"}));
        ASSERT_EQ(level.entrance.meshes.size(), 1U);
        EXPECT_EQ(level.entrance.lights.size(), 2U);
        // The lamp comes first in the list. With the next check at least five more lights have to
        // follow it.
        EXPECT_EQ(level.cave.lights.front().name, "Lamp");
        EXPECT_GE(level.cave.lights.size(), 6U);
        // A generated cave's way is the one its proof finds: it measures no floor of its own.
        EXPECT_TRUE(level.route.empty());
        EXPECT_TRUE(level.floorPoints.empty());
        // The player stands on the start's floor.
        const CaveField field(level.plan.layout, caveNoiseSeed(seed));
        // The spawn's height above the local floor is compared with the tuned one, which allows
        // for starts whose floor isn't at zero.
        EXPECT_NEAR(level.spawn.y - field.floorHeight(level.plan.start.x, level.plan.start.y),
                    tuning::playerSpawn.y, 0.5f);
        EXPECT_EQ(glm::vec2(level.spawn.x, level.spawn.z), level.plan.start);
        for (const glm::vec3& place : {level.key1, level.key2, level.door})
            EXPECT_TRUE(level.mapWindow.contains({place.x, place.z}));
        EXPECT_EQ(level.map.width, mapPixels);
        EXPECT_EQ(level.map.height, mapPixels);
        // What the player collides with must be what is drawn: the solid mesh has as many
        // triangles as the meshes of both files together.
        const MeshData solid = collisionMesh(level);
        std::size_t triangles = 0;
        for (const SceneFile* file : {&level.cave, &level.entrance})
            for (const NamedMesh& named : file->meshes)
                triangles += named.mesh.triangleCount();
        EXPECT_EQ(solid.triangleCount(), triangles);
    }
}

// A player who knows one cave does not know the next: no two of a hundred minimaps share more than
// about seventy per cent of the smaller one's floor.
TEST(LevelMinimapTest, AHundredSeedsShareLittleOfTheirFloor) {
    // The maps are made once and kept as flags, since each is compared with the 99 others.
    std::vector<std::vector<unsigned char>> floors;
    for (std::uint32_t seed = 0; seed < 100; ++seed)
        floors.push_back(floorPixels(generateLevelMap(seed)));
    double most = 0.0;
    // b starts behind a, so a pair is compared once and no map with itself: 100 * 99 / 2 = 4950
    // pairs.
    for (std::size_t a = 0; a < floors.size(); ++a)
        for (std::size_t b = a + 1; b < floors.size(); ++b) {
            std::size_t shared = 0, inA = 0, inB = 0;
            for (std::size_t i = 0; i < floors[a].size(); ++i) {
                shared += floors[a][i] && floors[b][i];
                inA += floors[a][i];
                inB += floors[b][i];
            }
            // Keeps the division below away from zero, and stops near-empty maps from passing as
            // different.
            ASSERT_GT(std::min(inA, inB), 20000U) << "seed " << a << " or " << b << " has hardly any floor";
            // Measured against the smaller floor: 30000 shared texels of 40000 and 60000 give 0.75
            // and fail, although they are just half of the larger one.
            const double share = static_cast<double>(shared) / static_cast<double>(std::min(inA, inB));
            most = std::max(most, share);
            EXPECT_LE(share, 0.70) << "seeds " << a << " and " << b;
        }
    std::printf("most shared floor between two of a hundred caves: %.0f %%\n", most * 100.0);
}

// The game's models straight from the generator are the ones its Collada files give, to the
// precision the files are written in.
TEST(LevelModelTest, TheShippedCaveFromMemoryIsTheCaveItsFilesGive) {
    const LevelData level = generateLevel(shippedCaveSeed);
    // The clock starts after the level has been generated, so the time covers making the models
    // alone. It is printed for information and nothing depends on it.
    const auto began = std::chrono::steady_clock::now();
    const LevelModels models = makeLevelModels(level);
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    std::printf("models of the shipped cave from memory: %.1f ms\n", milliseconds);
    const std::pair<const Model*, const char*> pairs[] = {
        {&models.cave, "/assets/meshes/cave_system_with_door.dae"},
        {&models.entrance, "/assets/meshes/entrance_1.dae"}};
    for (const auto& [made, file] : pairs) {
        SCOPED_TRACE(file);
        Model loaded;
        std::string error;
        ASSERT_TRUE(loaded.load(std::string(PELLIX_SOURCE_DIR) + file, error)) << error;
        // Fatal, because the loop below indexes both lists with the same number.
        ASSERT_EQ(made->meshes.size(), loaded.meshes.size());
        for (std::size_t i = 0; i < loaded.meshes.size(); ++i) {
            const ModelMesh &a = made->meshes[i], &b = loaded.meshes[i];
            SCOPED_TRACE(b.name);
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.indices.size(), b.indices.size());
            EXPECT_EQ(a.indexCount, b.indexCount);
            // The models made in memory must bring one tangent per vertex, as the normal maps need
            // them.
            EXPECT_EQ(a.tangents.size(), a.positions.size());
            EXPECT_LT(glm::length(a.centroid - b.centroid), 0.01f);
            // The same triangles, corner by corner.
            for (std::size_t k = 0; k < b.indices.size(); k += 97) {
                // Both sides go through their own indices, so the vertices may be numbered
                // differently as long as the corners agree.
                EXPECT_LT(glm::length(a.positions[a.indices[k]] - b.positions[b.indices[k]]), 0.01f);
                EXPECT_LT(glm::length(a.uvs[a.indices[k]] - b.uvs[b.indices[k]]), 0.01f);
                EXPECT_GT(glm::dot(a.normals[a.indices[k]], b.normals[b.indices[k]]), 0.99f);
            }
        }
        ASSERT_EQ(made->lights.size(), loaded.lights.size());
        for (const PointLight& light : loaded.lights) {
            // Matched by name, since the two lists need not be in the same order.
            const auto same = std::find_if(made->lights.begin(), made->lights.end(),
                                           [&](const PointLight& l) { return l.name == light.name; });
            ASSERT_NE(same, made->lights.end()) << light.name;
            EXPECT_LT(glm::length(same->position - light.position), 0.01f) << light.name;
            EXPECT_LT(glm::length(same->color - light.color), 0.001f) << light.name;
            EXPECT_LT(glm::length(same->attenuation - light.attenuation), 0.001f) << light.name;
        }
        EXPECT_EQ(made->hasDoor, loaded.hasDoor);
        EXPECT_EQ(made->hasKey1, loaded.hasKey1);
        EXPECT_EQ(made->hasKey2, loaded.hasKey2);
        EXPECT_LT(glm::length(made->doorPosition - loaded.doorPosition), 0.01f);
        EXPECT_LT(glm::length(made->key1Position - loaded.key1Position), 0.01f);
        EXPECT_LT(glm::length(made->key2Position - loaded.key2Position), 0.01f);
    }
    // Exact this time: both values come from memory and have not been through the rounding of a
    // text file.
    EXPECT_EQ(level.door, models.cave.doorPosition);
    EXPECT_EQ(level.spawn, tuning::playerSpawn);
}

} // namespace
