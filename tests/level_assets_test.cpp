// The committed level files as the game imports them: the named objects, the lights, the size
// budget, the surface bands the procedural shader reads, the arm and its lantern, the textures and
// the minimap with the mapping the map shader uses.
#include "support/gl_context.h"
#include "support/level_route.h"

#include "framework/texture.h"
#include "level/torches.h"
#include "render/scene.h"
#include "world/cave_map.h"
#include "world/level_objects.h"
#include "world/model.h"
#include "world/world.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <squish.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// Must stay above the three paths below: globals in one file are initialised in the order they are
// defined, and the paths are built from this one at start-up.
const std::string root = PELLIX_SOURCE_DIR;
const std::string cavePath = root + "/assets/meshes/cave_system_with_door.dae";
const std::string characterPath = root + "/assets/meshes/tobolt.dae";
const std::string entrancePath = root + "/assets/meshes/entrance_1.dae";

// Binary mode keeps the bytes as they are on disk, which readBytes needs for the DDS pictures. A
// file that can't be opened gives an empty string rather than an error, so callers notice it
// through a count, a size or a search that fails.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t countOccurrences(const std::string& text, const std::string& pattern) {
    std::size_t count = 0;
    for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
        ++count;
    return count;
}

// The whole part of u names the surface and the fraction is left for the pattern: 4.37 lies in
// band 4. Floor rather than a plain cast keeps a negative u out of band 0, since -0.2 gives -1.
int band(const glm::vec2& uv) {
    return static_cast<int>(std::floor(uv.x));
}

// The three models imported as the game imports them, in the game's order.
class LevelAssetsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the big files are imported a single time. The results of
    // the loads are not looked at here: a model left without meshes is caught by SetUp before each
    // test. The three loads come before gatherLights, which works on the loaded world.
    static void SetUpTestSuite() {
        // The textures' checks read them back from the GL.
        context = std::make_unique<GlContext>();
        world = std::make_unique<World>();
        std::string error;
        world->cave.load(cavePath, error);
        world->character.load(characterPath, error);
        world->entrance.load(entrancePath, error);
        gatherLights(*world);
        // Plain pointers into the world's own members, so the tests can write cave-> for short.
        // They own nothing and hold until TearDownTestSuite resets the world.
        cave = &world->cave;
        character = &world->character;
        entrance = &world->entrance;
    }
    // The reverse of the set-up order: the world goes while the GL context still exists. The model
    // pointers dangle from here on.
    static void TearDownTestSuite() {
        world.reset();
        context.reset();
    }
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests may take the
    // first mesh of a model without asking whether there is one.
    void SetUp() override {
        ASSERT_TRUE(context->ok());
        ASSERT_FALSE(cave->meshes.empty());
        ASSERT_FALSE(character->meshes.empty());
        ASSERT_FALSE(entrance->meshes.empty());
    }
    // Gives the first mesh of that name, or null when there is none. The pointer leads into the
    // model's own mesh list and must not outlive the world.
    static const ModelMesh* find(const Model& model, const std::string& name) {
        for (const ModelMesh& mesh : model.meshes)
            if (mesh.name == name)
                return &mesh;
        return nullptr;
    }
    // Searches the gathered list of the whole scene, not one model's, so the arm's light and the
    // cave's lamp are found by the same call.
    static const PointLight* light(const std::string& name) {
        for (const PointLight& l : world->sceneLights)
            if (l.name == name)
                return &l;
        return nullptr;
    }

    // Shared by the tests of the suite, so a test must leave the world as it found it; the model
    // pointers are const to help with that.
    static std::unique_ptr<GlContext> context;
    static std::unique_ptr<World> world;
    static const Model *cave, *character, *entrance;
};

std::unique_ptr<GlContext> LevelAssetsTest::context;
std::unique_ptr<World> LevelAssetsTest::world;
const Model *LevelAssetsTest::cave, *LevelAssetsTest::character, *LevelAssetsTest::entrance;

TEST_F(LevelAssetsTest, DoorKeysAndArmAreMeshesOfTheirOwn) {
    // Multisets rather than sets, because a second mesh called "Door" would vanish in a set and
    // here raises the count to 2.
    std::multiset<std::string> caveNames, characterNames;
    for (const ModelMesh& mesh : cave->meshes)
        caveNames.insert(mesh.name);
    for (const ModelMesh& mesh : character->meshes)
        characterNames.insert(mesh.name);
    for (const char* name : {"Door", "Key_1", "Key_2"})
        EXPECT_EQ(caveNames.count(name), 1u) << name;
    // The whole collection is compared, so the arm's file may hold nothing beside the arm, while
    // the cave's file may have further meshes next to the three named above.
    EXPECT_EQ(characterNames, std::multiset<std::string>{"Arm"});
    // Exact equality on purpose: the position is expected to be the mesh's centroid itself, with
    // no rounding in between.
    EXPECT_EQ(cave->doorPosition, find(*cave, "Door")->centroid);
    EXPECT_EQ(cave->key1Position, find(*cave, "Key_1")->centroid);
    EXPECT_EQ(cave->key2Position, find(*cave, "Key_2")->centroid);
    // Two different far halls.
    EXPECT_GT(glm::length(cave->key1Position - cave->key2Position), 40.0f);
    // The start lies around the origin, so a plain length is the distance from the start. The door
    // has to be farther out than the first key.
    EXPECT_GT(glm::length(cave->key1Position), 40.0f);
    EXPECT_GT(glm::length(cave->doorPosition), glm::length(cave->key1Position));
}

TEST_F(LevelAssetsTest, EveryLightOfTheFilesArrivesWithItsReach) {
    // A light the importer cannot place (wrong node, shared node) would be missing here.
    EXPECT_EQ(cave->lights.size(), countOccurrences(readFile(cavePath), "<light "));
    // The expected number comes from the raw text, independent of the importer. The blank after
    // the tag's name keeps longer tag names with the same beginning out of the count.
    EXPECT_EQ(character->lights.size(), countOccurrences(readFile(characterPath), "<light "));
    EXPECT_EQ(entrance->lights.size(), countOccurrences(readFile(entrancePath), "<light "));
    // The limit applies to the gathered list, so lights added to one file use up room that the
    // others need as well.
    EXPECT_LE(world->sceneLights.size(), maxUploadedLights);
    std::map<std::string, int> names;
    for (const PointLight& l : world->sceneLights) {
        ++names[l.name];
        // The cast matters: isalnum is undefined for negative values, which a plain char can hold
        // for bytes above 127.
        EXPECT_TRUE(std::all_of(l.name.begin(), l.name.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        })) << l.name;
        // The reach is stored three times, in x, y and z, and the two checks below hold the copies
        // equal. The darkness test further down reads x alone and relies on that.
        EXPECT_GT(l.attenuation.x, 1.0f) << l.name << ": the reach in metres";
        EXPECT_EQ(l.attenuation.x, l.attenuation.y) << l.name;
        EXPECT_EQ(l.attenuation.x, l.attenuation.z) << l.name;
        // Flame colours: red over green over blue.
        EXPECT_GE(l.color.r, l.color.g) << l.name;
        // Red may equal green, but green must be strictly above blue and blue above zero: (1.0,
        // 0.6, 0.2) passes, while any grey fails here.
        EXPECT_GT(l.color.g, l.color.b) << l.name;
        EXPECT_GT(l.color.b, 0.0f) << l.name;
    }
    // Indexing the map adds a missing name with a count of 0, so an absent lamp fails here and is
    // reported by name once more in the loop below.
    EXPECT_EQ(names["Lamp"], 1);
    EXPECT_EQ(names["ArmLight"], 1);
    for (const auto& entry : names)
        EXPECT_EQ(entry.second, 1) << entry.first;
    // Every light but the lamp carries a flame.
    EXPECT_EQ(world->sceneEmitters.size(), world->sceneLights.size() - 1);
}

TEST_F(LevelAssetsTest, CaveStaysWithinItsTriangleBudget) {
    // The budget is for the whole file, so the triangles of door, keys and torches count along
    // with the rock.
    std::size_t triangles = 0;
    for (const ModelMesh& mesh : cave->meshes) {
        triangles += mesh.indices.size() / 3;
        // One index picks position, normal and texture coordinate together, so the three arrays
        // must be equally long. Other tests here walk the positions and read uvs or normals at the
        // same place.
        EXPECT_EQ(mesh.positions.size(), mesh.normals.size()) << mesh.name;
        EXPECT_EQ(mesh.positions.size(), mesh.uvs.size()) << mesh.name;
    }
    // The upper bound guards the drawing cost, the lower one catches a cave that arrives cut short
    // or far too coarse.
    EXPECT_LE(triangles, 150000u);
    EXPECT_GT(triangles, 50000u) << "an organic cave needs its triangles";
}

TEST_F(LevelAssetsTest, SurfacesSitInTheBandsTheShaderReads) {
    struct Case {
        const Model* model;
        const char* mesh;
        // The exact set expected. Because sets are compared for equality at the end, a band that
        // has disappeared fails just like a stray one.
        std::set<int> bands;
    };
    const Case cases[] = {
        {cave, "Cave", {0}},
        {cave, "Key_1", {3}},
        {cave, "Key_2", {3}},
        {cave, "Pedestal", {0}},
        {cave, "Door", {1, 2, 6}},
        {cave, "DoorFrame", {0, 1, 6}},
        {cave, "Torches", {1, 2, 4, 6}},
        {character, "Arm", {2, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        const ModelMesh* mesh = find(*c.model, c.mesh);
        // Fatal, since the mesh is dereferenced right below. The checks inside the vertex loops
        // are fatal too, so a broken mesh reports its first bad vertex and not thousands.
        ASSERT_NE(mesh, nullptr) << c.mesh;
        std::set<int> seen;
        for (const glm::vec2& uv : mesh->uvs) {
            seen.insert(band(uv));
            // Pattern coordinates stay clear of the band edges, so no rounding changes the surface.
            const float fraction = uv.x - std::floor(uv.x);
            // Example: u = 2.9995 has the fraction 0.9995 and fails, because a little rounding
            // could turn it into band 3. A u of exactly 2.0 fails at the other end with a fraction
            // of 0.
            ASSERT_GT(fraction, 0.001f) << c.mesh;
            ASSERT_LT(fraction, 0.999f) << c.mesh;
        }
        EXPECT_EQ(seen, c.bands) << c.mesh;
        // Unit length to within a thousandth, so a zero or unscaled normal is caught.
        for (const glm::vec3& n : mesh->normals)
            ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f) << c.mesh;
    }
}

// Wrongly turned normals would light the rock from its far side. A column around the origin is
// enough to tell, because there the directions of floor and roof are known.
TEST_F(LevelAssetsTest, RockNormalsFaceIntoTheCave) {
    const ModelMesh* rock = find(*cave, "Cave");
    ASSERT_NE(rock, nullptr);
    int floor = 0, ceiling = 0;
    for (std::size_t i = 0; i < rock->positions.size(); ++i) {
        const glm::vec3 p = rock->positions[i];
        // Distance in the ground plan, height left out: (1, 2) is 2.24 away and is kept, (2, 2) is
        // 2.83 away and is skipped.
        if (glm::length(glm::vec2(p.x, p.z)) > 2.5f)
            continue;
        // Around the start: the flat floor at 0 faces up, the roof faces down.
        if (std::fabs(p.y) < 0.01f) {
            // Vertices within a centimetre of height 0 are taken for the floor and those above 5
            // for the roof. What lies between is left unjudged, since a wall may face any way
            // sideways.
            ++floor;
            EXPECT_GT(rock->normals[i].y, 0.99f) << p.x << " " << p.z;
        } else if (p.y > 5.0f) {
            ++ceiling;
            EXPECT_LT(rock->normals[i].y, 0.0f) << p.x << " " << p.y << " " << p.z;
        }
    }
    // Without a minimum of hits, a cave whose floor had moved away from height 0 would pass with
    // nothing checked.
    EXPECT_GT(floor, 10);
    EXPECT_GT(ceiling, 10);
}

TEST_F(LevelAssetsTest, ArmHoldsItsLanternAtTheLampPointInTheLowerRightOfTheView) {
    const PointLight* armLight = light("ArmLight");
    ASSERT_NE(armLight, nullptr);
    // The lantern's light comes from the file and armLampPoint from the code. They have to agree,
    // as the arm's vertices are measured against that point below.
    EXPECT_LT(glm::length(armLight->position - armLampPoint), 1e-5f);
    const ModelMesh* arm = find(*character, "Arm");
    ASSERT_NE(arm, nullptr);
    // The lantern's glowing glass surrounds the flame.
    float nearestGlow = 1e9f;
    // The smallest distance from the point to a vertex of band 6; faces are not measured, so the
    // result can be slightly larger than the true gap. With no such vertex it stays at 1e9 and the
    // check fails.
    for (std::size_t i = 0; i < arm->positions.size(); ++i)
        if (band(arm->uvs[i]) == 6)
            nearestGlow = std::min(nearestGlow, glm::length(arm->positions[i] - armLampPoint));
    EXPECT_LT(nearestGlow, 0.15f);
    // Seen through the game's camera (60 degrees, 16:10), standing still: all of the arm in front of
    // the eye lies right of the middle and comes up from below the bottom edge; the sleeve runs on
    // behind the eye, out of sight to the right.
    const glm::mat4 clip = glm::perspective(glm::radians(60.0f), 1.6f, 0.1f, 100.0f) *
                           placeArm(glm::mat4(1.0f), ArmSway{}).armMatrix;
    float lowest = 1e9f;
    std::size_t inFront = 0;
    for (const glm::vec3& p : arm->positions) {
        const glm::vec4 c = clip * glm::vec4(p, 1.0f);
        // In a perspective projection w is the depth in front of the eye. Dividing by a negative w
        // would flip the side: x = 0.3 with w = -0.5 gives -0.6, which looks like the left though
        // the point is on the right. Hence the sign of x alone is judged behind the near plane.
        if (c.w < 0.1f) {
            ASSERT_GT(c.x, 0.0f) << "the sleeve passes behind the eye on the left";
            continue;
        }
        ++inFront;
        ASSERT_GT(c.x / c.w, 0.0f) << p.x << " " << p.y << " " << p.z;
        // After the division the picture runs from -1 at the bottom to 1 at the top, so a value
        // below -1 means that the arm reaches past the lower edge.
        lowest = std::min(lowest, c.y / c.w);
    }
    // Keeps the test meaningful: more than half of the vertices must have gone through the full
    // check in front of the eye.
    EXPECT_GT(inFront, arm->positions.size() / 2);
    EXPECT_LT(lowest, -1.0f);
}

TEST_F(LevelAssetsTest, EntranceBricksRunLevelAndTheirNormalMapFacesOut) {
    // The normal shader takes +u along the vertex tangent and +v along cross(normal, tangent). On the
    // wall's face (towards the start, +x) the courses must run level, u along the wall and v up it.
    const ModelMesh& wall = entrance->meshes.front();
    ASSERT_FALSE(wall.tangents.empty());
    int faces = 0;
    for (std::size_t i = 0; i + 2 < wall.indices.size(); i += 3) {
        const std::uint32_t a = wall.indices[i], b = wall.indices[i + 1], c = wall.indices[i + 2];
        // The flat face of the wall, in its plane eight metres behind the start.
        const bool onFace = std::fabs(wall.positions[a].x + 8.0f) < 1e-3f &&
                            std::fabs(wall.positions[b].x + 8.0f) < 1e-3f &&
                            std::fabs(wall.positions[c].x + 8.0f) < 1e-3f;
        // Position alone isn't enough, because a triangle can lie in the same plane and face
        // another way. One corner's normal is looked at, which does for a flat face.
        if (!onFace || wall.normals[a].x < 0.99f)
            continue;
        ++faces;
        // Texture scale: one picture per tile of the brick pattern, the same across and up.
        const glm::vec3 e1 = wall.positions[b] - wall.positions[a],
                        e2 = wall.positions[c] - wall.positions[a];
        // The triangle's two edges in texture space. Their determinant is twice the signed area
        // there; near zero the picture is squashed to a line and the division below would blow up.
        const glm::vec2 d1 = wall.uvs[b] - wall.uvs[a], d2 = wall.uvs[c] - wall.uvs[a];
        const float det = d1.x * d2.y - d1.y * d2.x;
        ASSERT_GT(std::fabs(det), 1e-8f);
        // Solves e1 = d1.x * U + d1.y * V and e2 = d2.x * U + d2.y * V, giving the way in metres
        // for one whole unit of u and of v. Example: e1 = (0, 0, -1.6) with d1 = (1, 0) and e2 =
        // (0, 0.8, 0) with d2 = (0, 0.5) have det 0.5, so U = (0, 0, -1.6) and V = (0, 1.6, 0),
        // both 1.6 long.
        const glm::vec3 alongU = (e1 * d2.y - e2 * d1.y) / det, alongV = (e2 * d1.x - e1 * d2.x) / det;
        EXPECT_NEAR(glm::length(alongU), 1.6f, 0.01f);
        EXPECT_NEAR(glm::length(alongV), 1.6f, 0.01f);
        // The y part over the length is the cosine of the angle to straight up; 0.99 allows about
        // eight degrees.
        EXPECT_GT(alongV.y / glm::length(alongV), 0.99f) << "v runs up the wall";
        const glm::vec3 tangent = glm::normalize(wall.tangents[a]);
        EXPECT_GT(glm::dot(tangent, glm::normalize(alongU)), 0.99f);
        // Checks the handedness: with normal (1, 0, 0) and tangent (0, 0, -1) the cross product is
        // (0, 1, 0), up the wall like v. A tangent turned round would point it down and the
        // bricks' relief would look pressed in.
        EXPECT_GT(glm::dot(glm::cross(wall.normals[a], tangent), glm::normalize(alongV)), 0.99f);
    }
    // Guards against a wall moved out of the plane, where the loop would skip everything and pass.
    EXPECT_GT(faces, 20);
}

// Closest distance from a point to a triangle (Ericson's region test).
float pointTriangleDistance(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // The regions are tried in turn: corner a, corner b, edge ab, corner c, edge ac, edge bc, then
    // the inside. The order matters, since later tests rely on the earlier regions being ruled
    // out.
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    // The point lies behind a as seen along both edges, so a itself is nearest. The tests for b
    // and c work the same way from their corners.
    if (d1 <= 0.0f && d2 <= 0.0f)
        return glm::length(ap);
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return glm::length(bp);
    // Proportional to c's weight at the projected point; zero or less means beyond edge ab.
    // Example: a = (0, 0, 0), b = (2, 0, 0), c = (0, 2, 0), p = (1, -1, 0) gives d1 = 2, d3 = -2
    // and vc = -8, so the nearest point is halfway along ab and the distance is 1.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return glm::length(p - (a + ab * (d1 / (d1 - d3))));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return glm::length(cp);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return glm::length(p - (a + ac * (d2 / (d2 - d6))));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return glm::length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    // The projection falls inside, and the three values become weights that add up to 1. With the
    // same triangle and p = (0.5, 0.5, 3), va = 8, vb = 4 and vc = 4, so b and c weigh 0.25 each,
    // the foot is (0.5, 0.5, 0) and the distance is 3.
    const float denominator = 1.0f / (va + vb + vc);
    return glm::length(p - (a + ab * (vb * denominator) + ac * (vc * denominator)));
}

TEST_F(LevelAssetsTest, TorchFlamesBurnInTheOpenNotInTheRock) {
    const ModelMesh* rock = find(*cave, "Cave");
    ASSERT_NE(rock, nullptr);
    int torches = 0;
    for (const PointLight& l : world->sceneLights) {
        // Searching backwards from position 0 can match at the very start only, so this asks
        // whether the name begins with "Torch". Other lights are passed over.
        if (l.name.rfind("Torch", 0) != 0)
            continue;
        ++torches;
        float nearest = 1e9f;
        // Straight up from the flame, where its particles rise, the roof is well above.
        float roof = 1e9f;
        for (std::size_t i = 0; i + 2 < rock->indices.size(); i += 3) {
            const glm::vec3 a = rock->positions[rock->indices[i]], b = rock->positions[rock->indices[i + 1]],
                            c = rock->positions[rock->indices[i + 2]];
            nearest = std::min(nearest, pointTriangleDistance(l.position, a, b, c));
            // Vertical ray against the triangle, in the ground plan.
            const glm::vec2 p(l.position.x, l.position.z), a2(a.x, a.z), b2(b.x, b.z), c2(c.x, c.z);
            // Twice the triangle's signed area seen from above; the y of these flat vectors is the
            // world's z. An upright triangle shrinks to a line here and has to be skipped before
            // the division.
            const float area = (b2.x - a2.x) * (c2.y - a2.y) - (c2.x - a2.x) * (b2.y - a2.y);
            if (std::fabs(area) < 1e-9f)
                continue;
            // The weights of a and b at the flame's place in the plan. Dividing by the signed area
            // cancels the winding, so triangles facing up or down are treated alike; a negative
            // weight means the vertical line misses.
            const float w1 = ((b2.x - p.x) * (c2.y - p.y) - (c2.x - p.x) * (b2.y - p.y)) / area;
            const float w2 = ((c2.x - p.x) * (a2.y - p.y) - (a2.x - p.x) * (c2.y - p.y)) / area;
            const float w3 = 1.0f - w1 - w2;
            if (w1 < 0.0f || w2 < 0.0f || w3 < 0.0f)
                continue;
            // Height of the rock on the vertical line. Weights 0.25, 0.25 and 0.5 with corner
            // heights 4, 4 and 6 give 5, which is 1.5 above a flame at 3.5. Rock below the flame
            // is ignored.
            const float y = w1 * a.y + w2 * b.y + w3 * c.y;
            if (y > l.position.y)
                roof = std::min(roof, y - l.position.y);
        }
        EXPECT_GT(nearest, 0.2f) << l.name << " at " << l.position.x << " " << l.position.y << " "
                                 << l.position.z;
        EXPECT_GT(roof, 1.0f) << l.name << " at " << l.position.x << " " << l.position.y << " "
                              << l.position.z;
    }
    // Ensures that the loop met torches at all, since a changed name would leave it with nothing
    // to check.
    EXPECT_GE(torches, 10);
}

// The rock's triangles binned on the ground plan, for casting short rays.
class RockRays {
public:
    // Keeps a reference to the mesh, not a copy, so the mesh must outlive this object and stay
    // unchanged. A bin holds the position of a triangle's first index in the index list.
    explicit RockRays(const ModelMesh& rock) : rock(rock) {
        glm::vec2 low(1e9f), high(-1e9f);
        for (const glm::vec3& p : rock.positions) {
            low = glm::min(low, glm::vec2(p.x, p.z));
            high = glm::max(high, glm::vec2(p.x, p.z));
        }
        origin = low;
        // One more than the whole bins in the extent, so the far edge has a bin too: a width of 9
        // gives 5 columns, and a width of 10 gives 6 because offset 10 falls into bin 5.
        columns = static_cast<int>((high.x - low.x) / binSize) + 1;
        rows = static_cast<int>((high.y - low.y) / binSize) + 1;
        bins.resize(static_cast<std::size_t>(columns) * rows);
        for (std::size_t i = 0; i + 2 < rock.indices.size(); i += 3) {
            glm::vec2 a(1e9f), b(-1e9f);
            for (int k = 0; k < 3; ++k) {
                const glm::vec3& p = rock.positions[rock.indices[i + k]];
                a = glm::min(a, glm::vec2(p.x, p.z));
                b = glm::max(b, glm::vec2(p.x, p.z));
            }
            // The triangle goes into each bin that its bounding rectangle touches. One reaching
            // from offset 1.5 to 4.5 is listed in bins 0, 1 and 2, so a ray through any of them
            // finds it.
            for (int r = bin(a.y - origin.y); r <= bin(b.y - origin.y); ++r)
                for (int c = bin(a.x - origin.x); c <= bin(b.x - origin.x); ++c)
                    bins[static_cast<std::size_t>(r) * columns + c].push_back(static_cast<std::uint32_t>(i));
        }
    }
    // Distance to the first rock along a ray, or `limit` when none is nearer.
    float cast(const glm::vec3& from, const glm::vec3& direction, float limit) const {
        // The direction must have unit length, or the result would not be in metres. The bins
        // under the rectangle between both ends are visited: more than a slanted ray needs, but
        // none that it crosses is left out.
        const glm::vec3 to = from + direction * limit;
        float nearest = limit;
        std::set<std::uint32_t> seen;
        for (int r = bin(std::min(from.z, to.z) - origin.y); r <= bin(std::max(from.z, to.z) - origin.y); ++r)
            for (int c = bin(std::min(from.x, to.x) - origin.x); c <= bin(std::max(from.x, to.x) - origin.x);
                 ++c) {
                // A ray may reach beyond the rock's rectangle, where there are no bins.
                if (r < 0 || c < 0 || r >= rows || c >= columns)
                    continue;
                for (const std::uint32_t i : bins[static_cast<std::size_t>(r) * columns + c]) {
                    // A triangle listed in several bins is tested once per ray.
                    if (!seen.insert(i).second)
                        continue;
                    const float t = rayToTriangle(from, direction, rock.positions[rock.indices[i]],
                                                  rock.positions[rock.indices[i + 1]],
                                                  rock.positions[rock.indices[i + 2]]);
                    // Starting from the limit, the minimum also drops hits beyond it, so a miss
                    // and a hit too far away both give the limit.
                    if (t > 0.0f)
                        nearest = std::min(nearest, t);
                }
            }
        return nearest;
    }

private:
    static constexpr float binSize = 2.0f;
    // Floor, not a cast: an offset of -0.5 must land in bin -1 and be skipped, where truncation
    // would put it in bin 0.
    static int bin(float offset) { return static_cast<int>(std::floor(offset / binSize)); }
    const ModelMesh& rock;
    glm::vec2 origin{0.0f};
    int columns = 0, rows = 0;
    std::vector<std::vector<std::uint32_t>> bins;
};

TEST_F(LevelAssetsTest, PassagesAlongTheRouteAreAtLeastThreeWideAndSixHigh) {
    const ModelMesh* rock = find(*cave, "Cave");
    ASSERT_NE(rock, nullptr);
    const RockRays rays(*rock);
    std::vector<RouteWaypoint> route;
    std::string error;
    ASSERT_TRUE(readRoute(root + "/tests/data/route.txt", route, error)) << error;
    float narrowest = 1e9f, lowest = 1e9f;
    for (std::size_t i = 1; i < route.size(); ++i) {
        const glm::vec3 a = route[i - 1].floor, b = route[i].floor;
        const glm::vec2 along(b.x - a.x, b.z - a.z);
        // Two waypoints above one another have no direction in the plan, and normalising a zero
        // vector gives NaN.
        if (glm::length(along) < 1e-3f)
            continue;
        const glm::vec2 direction = glm::normalize(along);
        // The level vector at right angles to the way: heading (1, 0) gives (0, 0, -1). It has
        // unit length, as the ray casting requires.
        const glm::vec3 side(direction.y, 0.0f, -direction.x);
        // Samples about a metre apart, with at least one step on short legs. A leg of 7.6 metres
        // gets 7 steps and so 8 samples, both ends included.
        const int steps = std::max(1, static_cast<int>(glm::length(along)));
        for (int s = 0; s <= steps; ++s) {
            const glm::vec3 floor = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps));
            // Across the way from ankle to head height; the player's 3.4 stand well inside the roof.
            for (const float h : {0.5f, 1.7f, 3.0f}) {
                const glm::vec3 from = floor + glm::vec3(0.0f, h, 0.0f);
                // The two rays stop at 4 metres, so the width can't come out above 8. Open space
                // on both sides counts as 8.
                const float width = rays.cast(from, side, 4.0f) + rays.cast(from, -side, 4.0f);
                narrowest = std::min(narrowest, width);
                EXPECT_GE(width, 3.0f)
                    << "narrow at (" << floor.x << ", " << floor.z << "), " << h << " above the floor";
            }
            // Floor to roof through a point a metre up (between waypoints the floor may curve away from
            // the straight line joining them).
            const glm::vec3 through = floor + glm::vec3(0.0f, 1.0f, 0.0f);
            // Down at most 2 and up at most 8 metres, so the sum is the full height from floor to
            // roof, capped at 10: a floor 1.0 below and a roof 5.5 above give 6.5.
            const float height = rays.cast(through, glm::vec3(0.0f, -1.0f, 0.0f), 2.0f) +
                                 rays.cast(through, glm::vec3(0.0f, 1.0f, 0.0f), 8.0f);
            lowest = std::min(lowest, height);
            EXPECT_GE(height, 6.0f) << "low at (" << floor.x << ", " << floor.z << ")";
        }
    }
    // Rays that hit nothing would yield exactly 8 here and 10 below, and the width and height
    // checks would pass without having met any rock. These two bounds prove that some rays did.
    EXPECT_LT(narrowest, 8.0f) << "the rays should meet walls somewhere";
    EXPECT_LT(lowest, 10.0f);
}

TEST_F(LevelAssetsTest, LampShinesFromBeyondTheDoor) {
    const PointLight* lamp = light("Lamp");
    ASSERT_NE(lamp, nullptr);
    std::vector<RouteWaypoint> route;
    std::string error;
    ASSERT_TRUE(readRoute(root + "/tests/data/route.txt", route, error)) << error;
    // The route's last waypoint stands for the player in front of the door.
    const glm::vec3 stand = route.back().floor;
    EXPECT_LT(glm::length(lamp->position - cave->doorPosition), 4.0f);
    // Near the door, yet over a metre farther from the player than the door is: together the two
    // checks place the lamp on the far side.
    EXPECT_GT(glm::length(lamp->position - stand), glm::length(cave->doorPosition - stand) + 1.0f);
}

TEST_F(LevelAssetsTest, NoStretchOfTheRouteIsLeftInTheDark) {
    std::vector<RouteWaypoint> route;
    std::string error;
    ASSERT_TRUE(readRoute(root + "/tests/data/route.txt", route, error)) << error;
    float darkest = 1e9f;
    glm::vec3 darkestPoint(0.0f);
    for (std::size_t i = 1; i < route.size(); ++i) {
        const glm::vec3 a = route[i - 1].floor, b = route[i].floor;
        const int steps = std::max(1, static_cast<int>(glm::length(b - a)));
        for (int s = 0; s <= steps; ++s) {
            // Measured 3.1 above the straight line between the waypoints, at about eye height,
            // roughly once a metre.
            const glm::vec3 eye = a + (b - a) * (static_cast<float>(s) / steps) + glm::vec3(0.0f, 3.1f, 0.0f);
            float brightest = 0.0f;
            for (const PointLight& l : world->sceneLights) {
                if (l.name == "ArmLight")
                    continue; // the player's own lantern does not count
                // The usual Rec. 709 weights, which turn the colour into one brightness and count
                // green most.
                const float luminance = glm::dot(l.color, glm::vec3(0.2126f, 0.7152f, 0.0722f));
                // The strongest single light is kept, not the sum, so the bound has to be met by
                // one light alone.
                brightest =
                    std::max(brightest, luminance * lightFalloff(glm::length(l.position - eye), l.attenuation.x));
            }
            // Keeps the place along with the value, so that a failure says where on the route to
            // add a torch.
            if (brightest < darkest) {
                darkest = brightest;
                darkestPoint = eye;
            }
        }
    }
    // About what a torch gives at half its reach: the walls around read clearly.
    EXPECT_GT(darkest, 0.2f) << "dark near (" << darkestPoint.x << ", " << darkestPoint.z << ")";
}

// Unsigned bytes, because values above 127 would turn negative as plain char and spoil comparisons
// such as the one with 255.
std::vector<unsigned char> readBytes(const std::string& path) {
    const std::string text = readFile(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Copied byte by byte since the offset need not be aligned for a 32-bit read. The value is in the
// machine's own byte order, which matches DDS on little-endian machines. The caller must make sure
// that offset + 4 bytes exist.
std::uint32_t read32(const std::vector<unsigned char>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// The top level of a DDS file decoded to RGBA, as the game uploads it (first row = v 0).
std::vector<unsigned char> decodeTopLevel(const std::vector<unsigned char>& file, int& width, int& height) {
    // Offsets count from the start of the file, including its four-byte magic: height stands at
    // 12, before the width at 16.
    height = static_cast<int>(read32(file, 12));
    width = static_cast<int>(read32(file, 16));
    // The format's four letters begin at byte 84, so byte 87 is the digit that tells DXT1 from
    // DXT5. Anything but a 1 is decoded as DXT5.
    const bool dxt1 = file[87] == '1';
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    // The picture data starts after the magic of 4 bytes and the header of 124.
    squish::DecompressImage(pixels.data(), width, height, file.data() + 128,
                            dxt1 ? squish::kDxt1 : squish::kDxt5);
    return pixels;
}

TEST_F(LevelAssetsTest, TexturesLoadWithFullMipChainsAndOpaquePicturesHaveNoHoles) {
    const char* names[] = {"wood_texture",
                           "box",
                           "key_1",
                           "key_2",
                           "lamp",
                           "tiles_diffuse",
                           "tobolt_basecolor",
                           "brick",
                           "brick_n",
                           "cave_map_flipped",
                           "normal_up"};
    for (const char* name : names) {
        const std::string relative = std::string("assets/textures/") + name + ".dds";
        const std::shared_ptr<Texture> texture = Texture::create(relative.c_str());
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->isLoaded()) << name;
        const std::vector<unsigned char> file = readBytes(root + "/" + relative);
        // The header must be there before its fields are read below.
        ASSERT_GT(file.size(), 128u) << name;
        const std::uint32_t height = read32(file, 12), width = read32(file, 16);
        // A power of two has a single bit set, so it shares none with the number below it: 512 &
        // 511 is 0, while 768 & 767 is 512.
        EXPECT_TRUE(width >= 4 && (width & (width - 1)) == 0) << name;
        EXPECT_TRUE(height >= 4 && (height & (height - 1)) == 0) << name;
        // Byte 28 holds the number of mip levels. A full chain halves the longer side down to 1:
        // 1024 by 512 needs 10 + 1 = 11 levels.
        EXPECT_EQ(read32(file, 28), static_cast<std::uint32_t>(std::log2(std::max(width, height))) + 1)
            << name;
        // DXT5 stores an alpha of its own and may be see-through on purpose, so the check for
        // holes is for DXT1, whose blocks can mark single texels as transparent.
        if (file[87] != '1')
            continue;
        int w = 0, h = 0;
        const std::vector<unsigned char> pixels = decodeTopLevel(file, w, h);
        // Starts at the first alpha byte and steps from texel to texel, so byte 7 belongs to texel
        // 1.
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            ASSERT_EQ(pixels[i], 255) << name << " texel " << i / 4;
    }
}

// The number written after `after` (skipping blanks and an opening "vec2("), or NaN.
float numberAfter(const std::string& text, std::size_t& at, const std::string& after) {
    // The position goes in as the start of the search and comes out behind the number read, so
    // calls in a row walk through the text in order.
    at = text.find(after, at);
    // The position stays at npos, so later calls find nothing either. NaN equals no number, which
    // makes the caller's comparison fail.
    if (at == std::string::npos)
        return std::nanf("");
    at += after.size();
    while (at < text.size() && (std::isspace(static_cast<unsigned char>(text[at])) || text[at] == '='))
        ++at;
    if (text.compare(at, 5, "vec2(") == 0)
        at += 5;
    char* end = nullptr;
    const float value = std::strtof(text.c_str() + at, &end);
    // Nothing was converted, so what follows the name isn't a number.
    if (end == text.c_str() + at)
        return std::nanf("");
    at = static_cast<std::size_t>(end - text.c_str());
    return value;
}

TEST_F(LevelAssetsTest, MapShaderUsesTheMappingOfTheMapPicture) {
    const std::string shader = readFile(root + "/assets/shaders/hudMap.frag");
    // Starting at the marked block keeps earlier mentions of the same names in the shader from
    // being read.
    std::size_t at = shader.find("Minimap placement");
    ASSERT_NE(at, std::string::npos) << "the marked placement block of hudMap.frag";
    const float minX = numberAfter(shader, at, "mapWorldMin");
    // The second part of the vector is reached through its comma: in "mapWorldMin = vec2(-2.5,
    // 7.0)" the first call stops right behind -2.5 and this one reads 7.0. The three calls must
    // therefore keep the order of the shader's text.
    const float minZ = numberAfter(shader, at, ",");
    const float size = numberAfter(shader, at, "mapWorldSize");
    EXPECT_FLOAT_EQ(minX, caveMap::minX);
    EXPECT_FLOAT_EQ(minZ, caveMap::minZ);
    EXPECT_FLOAT_EQ(size, caveMap::size);
}

TEST_F(LevelAssetsTest, MapShowsTheCaveWhereItIsAndLetsTheSceneThroughElsewhere) {
    int width = 0, height = 0;
    const std::vector<unsigned char> map =
        decodeTopLevel(readBytes(root + "/assets/textures/cave_map_flipped.dds"), width, height);
    ASSERT_GT(width, 0);
    const auto alphaAt = [&](float x, float z) {
        // The same mapping as the map's: minX gives u = 0 and minX + size gives 1, and likewise
        // for z and v. Halfway across a picture 512 wide is column 256.
        const float u = (x - caveMap::minX) / caveMap::size, v = (z - caveMap::minZ) / caveMap::size;
        // At u = 1 the column would be one past the last, so it is clamped back into the picture.
        const int i = std::clamp(static_cast<int>(u * width), 0, width - 1),
                  j = std::clamp(static_cast<int>(v * height), 0, height - 1);
        // The fourth byte of the texel, its alpha: zero is where the scene shows through.
        return map[(static_cast<std::size_t>(j) * width + i) * 4 + 3];
    };
    // Open floor wherever the route goes.
    std::vector<RouteWaypoint> route;
    std::string error;
    ASSERT_TRUE(readRoute(root + "/tests/data/route.txt", route, error)) << error;
    for (const RouteWaypoint& point : route)
        EXPECT_GT(alphaAt(point.floor.x, point.floor.z), 150)
            << point.kind << " " << point.floor.x << " " << point.floor.z;
    // Solid rock beside the start hall, and the map's corners.
    EXPECT_EQ(alphaAt(0.0f, 30.0f), 0);
    // A metre inside the corners, so that the texel looked up comes from the position and not from
    // the clamping.
    EXPECT_EQ(alphaAt(caveMap::minX + 1.0f, caveMap::minZ + 1.0f), 0);
    EXPECT_EQ(alphaAt(caveMap::minX + caveMap::size - 1.0f, caveMap::minZ + caveMap::size - 1.0f), 0);
    // The whole cave lies on the map.
    for (const ModelMesh& mesh : cave->meshes)
        for (const glm::vec3& p : mesh.positions) {
            ASSERT_GT(p.x, caveMap::minX);
            ASSERT_LT(p.x, caveMap::minX + caveMap::size);
            ASSERT_GT(p.z, caveMap::minZ);
            ASSERT_LT(p.z, caveMap::minZ + caveMap::size);
        }
}

} // namespace
