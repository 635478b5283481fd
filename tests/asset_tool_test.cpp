// The asset tool's building blocks: the polygoniser, the DDS writer and the Collada writer.
#include "support/picture_readers.h"
#include "support/process.h"

#include "assetgen/collada_export.h"
#include "assetgen/image_files.h"
#include "level/marching_cubes.h"
#include "level/noise.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <squish.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace {

// Samples a function on a cube of points that is centred on the origin. With 24 points 0.37 apart
// the origin is -0.5 * 0.37 * 23 = -4.255, so the cube reaches to about 4.26 on each side and just
// holds a torus with an outer radius of 4.2.
SampleGrid gridOf(int size, float cellSize, const std::function<float(const glm::vec3&)>& field) {
    SampleGrid grid;
    grid.cellSize = cellSize;
    grid.origin = glm::vec3(-0.5f * cellSize * static_cast<float>(size - 1));
    grid.nx = grid.ny = grid.nz = size;
    // x runs fastest, then y, then z. The values carry no position of their own, so this order has
    // to match the one by which the grid finds a sample.
    for (int z = 0; z < size; ++z)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                grid.values.push_back(field(grid.point(x, y, z)));
    return grid;
}

// Every edge of a closed surface belongs to exactly two triangles.
struct EdgeCount {
    std::size_t edges = 0;
    std::size_t notShared = 0; // edges of one triangle, or of more than two
};

// Counts how many triangles use each edge. It goes by vertex numbers and not by positions, so the
// mesh has to share its vertices: two copies of one point would make a closed surface look open.
EdgeCount countEdges(const MeshData& mesh) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            // The remainder closes the triangle: for k = 2 the edge runs from corner 2 back to
            // corner 0.
            const std::uint32_t a = mesh.indices[i + k], b = mesh.indices[i + (k + 1) % 3];
            // Two neighbours run along their common edge in opposite directions. Putting the
            // smaller number first makes both count towards the same entry.
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    EdgeCount count;
    count.edges = uses.size();
    for (const auto& entry : uses)
        count.notShared += entry.second != 2;
    return count;
}

// Vertices minus edges plus triangles, which for one closed surface depends only on its number of
// holes: 2 for a sphere, 0 for a torus. A tetrahedron gives 4 - 6 + 4 = 2. The casts keep the
// subtraction signed, as an unsigned one would wrap below zero.
long eulerCharacteristic(const MeshData& mesh) {
    return static_cast<long>(mesh.positions.size()) - static_cast<long>(countEdges(mesh).edges) +
           static_cast<long>(mesh.triangleCount());
}

TEST(MarchingCubesTest, SphereAndTorusComeOutClosedWithTheirTopology) {
    struct Case {
        const char* name;
        std::function<float(const glm::vec3&)> field; // positive inside the solid
        long euler;
    };
    const Case cases[] = {
        {"sphere", [](const glm::vec3& p) { return 3.0f - glm::length(p); }, 2},
        {"torus",
         [](const glm::vec3& p) {
             // ring is how far the point lies outside or inside the circle of radius 3 around the
             // y axis. At (3, 0, 0) it is 0 and the field is 1.2, the deepest point of the tube;
             // at (4.2, 0, 0) the field is 0, on the surface.
             const float ring = glm::length(glm::vec2(p.x, p.z)) - 3.0f;
             return 1.2f - glm::length(glm::vec2(ring, p.y));
         },
         0},
    };
    for (const Case& c : cases) {
        const MeshData mesh = polygonise(gridOf(24, 0.37f, c.field));
        // An empty mesh has no badly shared edges, so it would pass the next check. Asking for
        // triangles first rules that out.
        ASSERT_GT(mesh.triangleCount(), 100u) << c.name;
        EXPECT_EQ(countEdges(mesh).notShared, 0u) << c.name;
        EXPECT_EQ(eulerCharacteristic(mesh), c.euler) << c.name;
        // Vertices lie on the surface up to the interpolation error of a cell.
        for (const glm::vec3& p : mesh.positions)
            ASSERT_LT(std::fabs(c.field(p)), 0.1f) << c.name;
    }
}

TEST(MarchingCubesTest, EveryCaseJoinsItsNeighboursWithoutCracks) {
    // Random signs reach all 256 cases, the ambiguous faces included; with solid all round the
    // border the surface must still close up.
    const int size = 14;
    // The field only gives the grid its size; the loop below replaces every value.
    SampleGrid grid = gridOf(size, 1.0f, [](const glm::vec3&) { return 0.0f; });
    std::size_t i = 0;
    std::set<int> cases;
    for (int z = 0; z < size; ++z)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, ++i) {
                // A solid border means that no surface reaches the edge of the grid, where it
                // would be cut off and leave edges with a single triangle.
                const bool border =
                    x == 0 || y == 0 || z == 0 || x == size - 1 || y == size - 1 || z == size - 1;
                // The values come from a hash of the sample's number and not from a random
                // generator, so each run tests the same grid. i advances with x in step with the
                // order in which gridOf stored the samples.
                grid.values[i] = border ? 1.0f : hashUnit(static_cast<std::uint32_t>(i) * 2654435761U) - 0.5f;
            }
    for (int z = 0; z + 1 < size; ++z)
        for (int y = 0; y + 1 < size; ++y)
            for (int x = 0; x + 1 < size; ++x) {
                int mask = 0;
                // The bits of c choose the corner: bit 0 steps in x, bit 1 in y, bit 2 in z.
                // Corner 5 is therefore (1, 0, 1), and if it is solid it sets bit 5 of the mask,
                // worth 32.
                for (int c = 0; c < 8; ++c)
                    mask |= (grid.value(x + (c & 1), y + ((c >> 1) & 1), z + ((c >> 2) & 1)) > 0.0f) << c;
                cases.insert(mask);
            }
    // Proves that the grid is a real test: its 13 * 13 * 13 = 2197 cells must show more than 200
    // of the 256 patterns, or closed edges would say little about the table.
    EXPECT_GT(cases.size(), 200u);
    const MeshData mesh = polygonise(grid);
    EXPECT_EQ(countEdges(mesh).notShared, 0u);
    // Only the two uniform cases make no surface.
    const auto& table = cubeCasePolygons();
    for (int mask = 1; mask < 255; ++mask)
        EXPECT_FALSE(table[mask].empty()) << mask;
    EXPECT_TRUE(table[0].empty());
    EXPECT_TRUE(table[255].empty());
}

TEST(MarchingCubesTest, KeepsOnlyTheLargestPiece) {
    // The larger of two distances joins the two solids. The big ball ends at x = 0.5 and the small
    // one starts at x = 2.2; that gap is more than five cells of 0.3 wide, so the surfaces cannot
    // merge.
    const auto twoBalls = [](const glm::vec3& p) {
        return std::max(2.5f - glm::length(p - glm::vec3(-2.0f, 0, 0)),
                        1.0f - glm::length(p - glm::vec3(3.2f, 0, 0)));
    };
    const auto bigBall = [](const glm::vec3& p) { return 2.5f - glm::length(p - glm::vec3(-2.0f, 0, 0)); };
    const MeshData both = polygonise(gridOf(40, 0.3f, twoBalls));
    const MeshData kept = keepLargestPiece(both);
    EXPECT_LT(kept.triangleCount(), both.triangleCount());
    // The big ball alone is sampled on the same grid, so its cells have the same signs and must
    // give the same number of triangles. This shows that the right piece was kept, and kept whole.
    EXPECT_EQ(kept.triangleCount(), polygonise(gridOf(40, 0.3f, bigBall)).triangleCount());
    EXPECT_EQ(countEdges(kept).notShared, 0u);
}

// Copies the bytes instead of casting the pointer, so any offset will do. The bytes are taken in
// the machine's own order, which fits the little-endian DDS header on a little-endian machine.
// There is no check of the length; the caller makes sure that the header is there.
std::uint32_t read32(const std::vector<unsigned char>& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Red rises from left to right, green steps through four rows, and alpha is 0 in the left half and
// full in the right. For a width of 32 the alpha edge falls at x = 16, between two 4x4 blocks.
Image testPicture(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(
                x, y,
                glm::vec3(static_cast<float>(x) / width, 0.3f + 0.02f * static_cast<float>(y % 4), 0.6f),
                x < width / 2 ? 0.0f : 1.0f);
    return image;
}

TEST(DdsWriterTest, HeaderDescribesTheTopLevelAndTheWholeMipChain) {
    struct Case {
        BlockFormat format;
        const char* fourCc;
        std::uint32_t blockBytes;
    };
    for (const Case& c : {Case{BlockFormat::Dxt1, "DXT1", 8}, Case{BlockFormat::Dxt5, "DXT5", 16}}) {
        const std::vector<unsigned char> file = encodeDds(testPicture(64, 16), c.format);
        // The header takes 128 bytes: the four letters of the mark and the 124 bytes that the size
        // field states. The reads below depend on this check.
        ASSERT_GT(file.size(), 128u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "DDS ");
        EXPECT_EQ(read32(file, 4), 124u);
        EXPECT_EQ(read32(file, 12), 16u); // height
        EXPECT_EQ(read32(file, 16), 64u); // width
        // Pitch-or-linear-size: the game reads exactly this many bytes of the top level.
        EXPECT_EQ(read32(file, 20), 16u * 4u * c.blockBytes);
        EXPECT_EQ(read32(file, 28), 7u); // 64x16, 32x8, 16x4, 8x2, 4x1, 2x1, 1x1
        // This flag tells a reader that the four-letter code checked next is valid.
        EXPECT_EQ(read32(file, 80) & 0x4u, 0x4u);
        EXPECT_EQ(std::string(file.begin() + 84, file.begin() + 88), c.fourCc);
        // Adds up the blocks of each level, rounding a side below 4 up to one block: 64 + 16 + 4 +
        // 2 + 1 + 1 + 1 = 89. That makes 712 bytes for DXT1 and 1424 for DXT5, plus the header.
        // The loop ends on the width, which works because the width is the longer side here.
        std::uint32_t levels = 0;
        for (int w = 64, h = 16; w >= 1 && h >= 1; w /= 2, h = std::max(h / 2, 1)) {
            levels += static_cast<std::uint32_t>((w + 3) / 4 * ((h + 3) / 4)) * c.blockBytes;
            if (w == 1)
                break;
        }
        EXPECT_EQ(file.size(), 128u + levels);
    }
    // A size that cannot be halved evenly down to one pixel is refused with an empty result, so a
    // caller has to check for that before writing a file.
    EXPECT_TRUE(encodeDds(testPicture(48, 16), BlockFormat::Dxt1).empty()) << "48 is no power of two";
}

TEST(DdsWriterTest, OpaquePicturesStayOpaqueAndTransparencySurvivesDxt5) {
    const Image source = testPicture(32, 32);
    for (const BlockFormat format : {BlockFormat::Dxt1, BlockFormat::Dxt5}) {
        const std::vector<unsigned char> file = encodeDds(source, format);
        Image decoded(32, 32);
        // The data starts right after the 128 header bytes with the largest level. Only 32x32
        // pixels are asked for, so the smaller levels behind it are not read.
        squish::DecompressImage(decoded.pixels.data(), 32, 32, file.data() + 128,
                                format == BlockFormat::Dxt1 ? squish::kDxt1 : squish::kDxt5);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const unsigned char* p = decoded.at(x, y);
                const unsigned char* q = source.at(x, y);
                // Block compression loses detail, so the colours only have to come close to the
                // source.
                ASSERT_NEAR(p[0], q[0], 12) << x << "," << y;
                ASSERT_NEAR(p[1], q[1], 12) << x << "," << y;
                // DXT1 must come out fully opaque even in the left half, where the source has
                // alpha 0. DXT5 has to bring back the source's own alpha.
                const int alpha = format == BlockFormat::Dxt1 ? 255 : q[3];
                ASSERT_NEAR(p[3], alpha, 4) << x << "," << y;
            }
    }
}

TEST(DdsWriterTest, HalvingAveragesBoxesAndStopsAtOnePixel) {
    Image image(2, 1);
    image.set(0, 0, glm::vec3(1.0f, 0.0f, 0.0f));
    image.set(1, 0, glm::vec3(0.0f, 0.0f, 1.0f));
    const Image half = halve(image);
    // The width goes from 2 to 1 while the height stays at 1. Halving it to 0 would leave an empty
    // picture and break the end of the mip chain.
    ASSERT_EQ(half.width, 1);
    ASSERT_EQ(half.height, 1);
    // Red is the mean of 255 and 0, that is 127.5, rounded up to 128. Cutting it off would give
    // 127 and darken each further level a little.
    EXPECT_EQ(half.at(0, 0)[0], 128);
    EXPECT_EQ(half.at(0, 0)[2], 128);
}

// The smallest scene that still has what the round trip must keep: a named mesh, two lights that
// differ in each value, and texture coordinates without symmetry, so that a swap or a flip shows.
SceneFile smallScene() {
    SceneFile scene;
    MeshData mesh;
    const glm::vec3 n(0.0f, 0.0f, 1.0f);
    mesh.addVertex({0, 0, 0}, n, {3.25f, 0.125f});
    mesh.addVertex({1, 0, 0}, n, {3.75f, 0.5f});
    mesh.addVertex({0, 1, 0}, n, {-2.5f, 4.0f}); // tiling coordinates outside [0, 1] too
    mesh.addTriangle(0, 1, 2);
    scene.meshes.push_back({"Key_1", mesh});
    scene.lights.push_back({"Lamp", {1.0f, 2.0f, 3.0f}, {4.0f, 3.0f, 1.5f}, 7.5f});
    scene.lights.push_back({"Torch_2", {-4.0f, 0.5f, 9.0f}, {3.0f, 1.6f, 0.6f}, 16.0f});
    return scene;
}

// The previews go through the game's libpng writer: RGB, upright, alpha left out; a file that
// cannot be made says where.
TEST(PngWriterTest, PreviewsAreUprightRgbAndAFailedWriteSaysWhere) {
    TempTree tree;
    Image image(3, 2);
    // Red changes with x and green with y, so a mirrored or upside-down picture cannot match.
    // Alpha is set to 0.25 so that a writer that mixed it into the colours would be caught.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.set(x, y, glm::vec3(x / 2.0f, y, 0.5f), 0.25f);
    std::string error;
    ASSERT_TRUE(writePng(image, tree.path("preview.png"), error)) << error;
    RgbImage read;
    ASSERT_TRUE(readPng(tree.path("preview.png"), read, error)) << error;
    ASSERT_EQ(read.width, 3);
    ASSERT_EQ(read.height, 2);
    // Three values are compared for each pixel, since the picture in memory has a fourth for
    // alpha. They are widened to int so that a failure prints numbers and not characters.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(std::vector<int>(read.pixel(x, y), read.pixel(x, y) + 3),
                      std::vector<int>(image.at(x, y), image.at(x, y) + 3));
    // The folder "missing" is not created. The message must hold the path and the system's own
    // reason.
    EXPECT_FALSE(writePng(image, tree.path("missing/preview.png"), error));
    EXPECT_EQ(error, "Could not write " + tree.path("missing/preview.png") + ": No such file or directory");
}

TEST(ColladaWriterTest, GameImportGetsBackNamesLightsAndOurTextureCoordinates) {
    TempTree tree;
    std::string error;
    const std::string path = tree.path("small.dae");
    const SceneFile source = smallScene();
    ASSERT_TRUE(writeCollada(source, path, error)) << error;

    // The importer owns the scene and everything that the pointers below refer to, so it has to
    // live until the end of the test.
    Assimp::Importer importer;
    // FlipUVs turns v into 1 - v while loading. For v = 0.125 to come back unchanged it must reach
    // that step as 0.875, so the writer and these flags belong together.
    const aiScene* scene =
        importer.ReadFile(path, aiProcess_CalcTangentSpace | aiProcess_Triangulate | aiProcess_FlipUVs);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_NE(scene->mRootNode, nullptr);
    // A root without a transformation means that the import added no turn of the axes and no
    // change of scale. The positions below can then be compared without further conversion.
    EXPECT_TRUE(scene->mRootNode->mTransformation.IsIdentity());
    ASSERT_EQ(scene->mNumLights, 2u);
    std::map<std::string, const aiNode*> nodes;
    for (unsigned i = 0; i < scene->mRootNode->mNumChildren; ++i)
        nodes[scene->mRootNode->mChildren[i]->mName.C_Str()] = scene->mRootNode->mChildren[i];
    ASSERT_EQ(nodes.count("Key_1"), 1u);
    for (unsigned i = 0; i < scene->mNumLights; ++i) {
        const aiLight* light = scene->mLights[i];
        const std::string name = light->mName.C_Str();
        // Any name other than "Lamp" is paired with the second light; the next check then makes
        // sure that the name really fits.
        const SceneLight& wanted = source.lights[name == "Lamp" ? 0 : 1];
        ASSERT_EQ(name, wanted.name);
        // Each light sits on a node of its own name, which places it.
        ASSERT_EQ(nodes.count(name), 1u) << name;
        EXPECT_EQ(nodes[name]->mNumMeshes, 0u);
        // a4, b4 and c4 are the matrix's translation. Adding the light's own position gives its
        // place in the scene, whichever of the two the importer uses to hold it.
        const aiMatrix4x4& m = nodes[name]->mTransformation;
        EXPECT_FLOAT_EQ(m.a4 + light->mPosition.x, wanted.position.x);
        EXPECT_FLOAT_EQ(m.b4 + light->mPosition.y, wanted.position.y);
        EXPECT_FLOAT_EQ(m.c4 + light->mPosition.z, wanted.position.z);
        // The light's reach travels in the field for constant attenuation, so 7.5 there is a
        // distance and not a factor for dimming.
        EXPECT_FLOAT_EQ(light->mAttenuationConstant, wanted.reach);
        EXPECT_FLOAT_EQ(light->mColorDiffuse.r, wanted.color.r);
        EXPECT_FLOAT_EQ(light->mColorDiffuse.b, wanted.color.b);
    }
    ASSERT_EQ(scene->mNumMeshes, 1u);
    const aiMesh* mesh = scene->mMeshes[0];
    ASSERT_TRUE(mesh->HasTextureCoords(0));
    const MeshData& ours = source.meshes[0].mesh;
    ASSERT_EQ(mesh->mNumVertices, 3u);
    for (unsigned i = 0; i < 3; ++i) {
        // The importer numbers corners as the faces use them; match them by position.
        const aiVector3D& p = mesh->mVertices[i];
        std::size_t k = 0;
        // k < 3 is tested first, so the search cannot read past the three positions. If it ends
        // with k = 3, no corner matched, and the check below stops the test before k is used as an
        // index.
        while (k < 3 && glm::length(ours.positions[k] - glm::vec3(p.x, p.y, p.z)) > 1e-6f)
            ++k;
        ASSERT_LT(k, 3u);
        EXPECT_FLOAT_EQ(mesh->mTextureCoords[0][i].x, ours.uvs[k].x);
        // v has been through the flip and may have lost its last digits, so it gets a small
        // tolerance, while u is compared more strictly.
        EXPECT_NEAR(mesh->mTextureCoords[0][i].y, ours.uvs[k].y, 1e-6);
    }
}

TEST(ColladaWriterTest, SameSceneGivesTheSameBytesWithoutAClockInThem) {
    std::string first, second, error;
    ASSERT_TRUE(exportCollada(smallScene(), first, error)) << error;
    ASSERT_TRUE(exportCollada(smallScene(), second, error)) << error;
    // Two exports within the same second would agree even if the time were written into them. That
    // is why the loop below also checks the stamps themselves.
    EXPECT_EQ(first, second);
    for (const char* tag : {"<created>", "<modified>"}) {
        const auto at = first.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        // Compares the 19 characters after the tag, the full length of the fixed date and time,
        // and leaves open what follows them.
        EXPECT_EQ(first.compare(at + std::strlen(tag), 19, "2024-06-11T00:00:00"), 0) << tag;
    }
}

} // namespace
