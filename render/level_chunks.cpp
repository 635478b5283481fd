#include "render/level_chunks.h"

#include "world/model.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Floating-point slack round a chunk's box: interpolated positions may stray a hair outside the
// triangles they come from.
constexpr float boxMargin = 0.01f;

} // namespace

ChunkedMesh splitIntoChunks(const ModelMesh& mesh, float cellSize) {
    // Cells in a fixed order (by their coordinates), triangles in their own order within a cell.
    std::map<std::tuple<int, int, int>, std::vector<std::uint32_t>> cells;
    const std::size_t wholeIndices = mesh.indices.size() / 3 * 3;
    for (std::size_t i = 0; i < wholeIndices; i += 3) {
        glm::vec3 centroid(0.0f);
        for (std::size_t k = 0; k < 3; ++k) {
            centroid += mesh.positions[mesh.indices[i + k]];
        }
        const glm::vec3 cell = glm::floor(centroid / (3.0f * cellSize));
        std::vector<std::uint32_t>& triangles =
            cells[{static_cast<int>(cell.x), static_cast<int>(cell.y), static_cast<int>(cell.z)}];
        triangles.insert(triangles.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(i),
                         mesh.indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }

    ChunkedMesh chunked;
    chunked.indices.reserve(wholeIndices);
    for (const auto& [cell, triangles] : cells) {
        MeshChunk chunk;
        chunk.firstIndex = static_cast<std::uint32_t>(chunked.indices.size());
        chunk.indexCount = static_cast<std::uint32_t>(triangles.size());
        chunk.bounds.min = glm::vec3(INFINITY);
        chunk.bounds.max = glm::vec3(-INFINITY);
        for (const std::uint32_t index : triangles) {
            chunk.bounds.min = glm::min(chunk.bounds.min, mesh.positions[index]);
            chunk.bounds.max = glm::max(chunk.bounds.max, mesh.positions[index]);
        }
        chunk.bounds.min -= glm::vec3(boxMargin);
        chunk.bounds.max += glm::vec3(boxMargin);
        chunked.indices.insert(chunked.indices.end(), triangles.begin(), triangles.end());
        chunked.chunks.push_back(chunk);
    }
    return chunked;
}

float distanceSquaredToBox(const glm::vec3& point, const Box& box) {
    const glm::vec3 nearest = glm::clamp(point, box.min, box.max);
    const glm::vec3 d = point - nearest;
    return glm::dot(d, d);
}

bool lightReachesBox(const glm::vec3& centre, float reach, const Box& box) {
    // The shaders give a light without a positive reach no weight at all, and one of endless reach
    // weight everywhere.
    if (!(reach > 0.0f)) {
        return false;
    }
    if (std::isinf(reach)) {
        return true;
    }
    return distanceSquaredToBox(centre, box) <= reach * reach;
}

Frustum frustumOf(const glm::mat4& m) {
    // Rows of the matrix (glm is column-major: m[column][row]).
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    return {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
}

bool isOutside(const Frustum& frustum, const Box& box) {
    for (const glm::vec4& plane : frustum) {
        // The box corner furthest along the plane's normal.
        const glm::vec3 corner(plane.x >= 0.0f ? box.max.x : box.min.x,
                               plane.y >= 0.0f ? box.max.y : box.min.y,
                               plane.z >= 0.0f ? box.max.z : box.min.z);
        if (glm::dot(glm::vec3(plane), corner) + plane.w < 0.0f) {
            return true;
        }
    }
    return false;
}

std::vector<std::uint32_t> simplifiedTriangles(const ModelMesh& mesh, const std::uint32_t* indices,
                                               std::size_t indexCount, float share, float maxError) {
    // The run's own compact vertex list, one vertex per place.
    std::vector<glm::vec3> places;
    std::vector<std::uint32_t> placeOf; // per compact vertex: a mesh vertex standing there
    std::vector<std::uint32_t> local(indexCount);
    std::map<std::tuple<float, float, float>, std::uint32_t> byPlace;
    for (std::size_t i = 0; i < indexCount; ++i) {
        const glm::vec3& p = mesh.positions[indices[i]];
        const auto [at, added] =
            byPlace.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<std::uint32_t>(places.size()));
        if (added) {
            places.push_back(p);
            placeOf.push_back(indices[i]);
        } else {
            // A hard edge or a seam of the texture: corners that share a place but not a look
            // cannot be merged; such a run stays as it is.
            const std::uint32_t first = placeOf[at->second];
            const auto differs = [&](const auto& attribute) {
                return !attribute.empty() && attribute[first] != attribute[indices[i]];
            };
            if (differs(mesh.normals) || differs(mesh.uvs)) {
                return std::vector<std::uint32_t>(indices, indices + indexCount);
            }
        }
        local[i] = at->second;
    }
    // Degenerate triangles (two corners at one place) would only pin their vertices.
    std::vector<std::uint32_t> clean;
    clean.reserve(indexCount);
    for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
        if (local[i] != local[i + 1] && local[i + 1] != local[i + 2] && local[i] != local[i + 2]) {
            clean.insert(clean.end(), {local[i], local[i + 1], local[i + 2]});
        }
    }
    if (clean.empty() || places.empty()) {
        return std::vector<std::uint32_t>(indices, indices + indexCount);
    }
    const float scale = meshopt_simplifyScale(&places[0].x, places.size(), sizeof(glm::vec3));
    const std::size_t target = static_cast<std::size_t>(static_cast<float>(clean.size() / 3) * share) * 3;
    std::vector<std::uint32_t> lighter(clean.size());
    lighter.resize(meshopt_simplify(lighter.data(), clean.data(), clean.size(), &places[0].x, places.size(),
                                    sizeof(glm::vec3), target, scale > 0.0f ? maxError / scale : 0.0f,
                                    meshopt_SimplifyLockBorder, nullptr));
    for (std::uint32_t& index : lighter) {
        index = placeOf[index];
    }
    return lighter;
}
