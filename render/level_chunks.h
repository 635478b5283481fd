#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <vector>

struct ModelMesh;
struct PointLight;

// The level is drawn in chunks of about this many metres: each with a box that bounds it, so the
// renderer can skip chunks out of view and light each with only the lights that reach it.
constexpr float levelChunkSize = 6.0f;

struct Box {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

// A run of a mesh's reordered indices whose triangles lie in one grid cell (by their centroid).
struct MeshChunk {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    Box bounds; // of its triangles' corners
};

struct ChunkedMesh {
    std::vector<std::uint32_t>
        indices; // the mesh's triangles, chunk by chunk, in their own order within a chunk
    std::vector<MeshChunk> chunks;
};

// Splits a mesh's whole triangles into grid cells of `cellSize` metres. A mesh within one cell keeps
// its index list as it is.
ChunkedMesh splitIntoChunks(const ModelMesh& mesh, float cellSize);

// A lighter version of a run of a mesh's triangles, for drawing far away: about `share` of them,
// the surface moved by at most `maxError` metres, indices into the same vertices. Corners at the same
// place are taken as one vertex (the importer gives every corner its own), and the run's open edges
// stay exactly where they are, so it still meets its neighbours, drawn light or not, without a crack.
std::vector<std::uint32_t> simplifiedTriangles(const ModelMesh& mesh, const std::uint32_t* indices,
                                               std::size_t indexCount, float share, float maxError);

// Whether a light of reach `reach` at `centre` can add anything inside the box: its light is exactly
// zero at the reach and beyond.
bool lightReachesBox(const glm::vec3& centre, float reach, const Box& box);

// The six planes (inward normals, xyz·p + w >= 0 inside) of a view-projection's frustum.
using Frustum = std::array<glm::vec4, 6>;
Frustum frustumOf(const glm::mat4& viewProjection);
// True when the whole box lies outside one of the planes: nothing of it can be seen.
bool isOutside(const Frustum& frustum, const Box& box);

// The squared distance from a point to the nearest point of the box (0 inside).
float distanceSquaredToBox(const glm::vec3& point, const Box& box);
