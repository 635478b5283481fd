/*
 * Turns a grid of samples into a triangle mesh along the surface where the value crosses zero, and
 * can reduce a mesh to its largest connected piece. The corners of each cell form an 8 bit mask
 * that picks a list of cut edges from a table computed on first use. Cells share the vertices on
 * their common edges, and keepLargestPiece depends on that, since it joins triangles by vertex
 * number and not by position.
 */
#include "marching_cubes.h"

#include <array>
#include <cstdint>
#include <numeric>

namespace {

// Corner c of a cell sits at (c & 1, (c >> 1) & 1, (c >> 2) & 1). Edge e runs along axis e / 4.
struct CubeEdge {
    int from, to, axis;
};

// Lists the four edges along x, then y, then z. The corner in from has the axis bit clear, so it
// is the lower end: edge 5 runs from corner 1 to corner 3.
std::array<CubeEdge, 12> makeEdges() {
    std::array<CubeEdge, 12> edges{};
    int e = 0;
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < 8; ++c)
            if (!((c >> axis) & 1))
                edges[e++] = {c, c | (1 << axis), axis};
    return edges;
}

const std::array<CubeEdge, 12> cubeEdges = makeEdges();

// Accepts the corners in either order and gives -1 for a pair that is no edge, such as 0 and 3.
int edgeBetween(int a, int b) {
    for (int e = 0; e < 12; ++e)
        if ((cubeEdges[e].from == a && cubeEdges[e].to == b) ||
            (cubeEdges[e].from == b && cubeEdges[e].to == a))
            return e;
    return -1;
}

// Builds the case table instead of transcribing one: on every face the crossings are joined into
// segments (an ambiguous face always cuts its solid corners off, which both cells sharing the face
// agree on), the segments close into loops around the cell, and each loop becomes a fan.
std::vector<std::vector<int>> buildCaseTable() {
    std::vector<std::vector<int>> table(256);
    for (int mask = 0; mask < 256; ++mask) {
        // A cut edge borders two faces and gets one link from each, so two places per edge are
        // enough.
        std::array<std::array<int, 2>, 12> neighbours{};
        std::array<int, 12> degree{};
        const auto link = [&](int a, int b) {
            neighbours[a][degree[a]++] = b;
            neighbours[b][degree[b]++] = a;
        };
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                const int b = (axis + 1) % 3, c = (axis + 2) % 3;
                // The offsets go round the face, so corners k and k + 1 share an edge. For axis 0
                // and side 1 the corners are 1, 3, 7, 5.
                const int offsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                int corner[4], faceEdge[4];
                bool solid[4];
                for (int k = 0; k < 4; ++k) {
                    corner[k] = (side << axis) | (offsets[k][0] << b) | (offsets[k][1] << c);
                    solid[k] = (mask >> corner[k]) & 1;
                }
                int crossings[4], count = 0;
                for (int k = 0; k < 4; ++k) {
                    faceEdge[k] = edgeBetween(corner[k], corner[(k + 1) % 4]);
                    if (solid[k] != solid[(k + 1) % 4])
                        crossings[count++] = faceEdge[k];
                }
                // Going once round a face changes between solid and empty an even number of times,
                // so the count is 0, 2 or 4.
                if (count == 2) {
                    link(crossings[0], crossings[1]);
                } else if (count == 4) {
                    for (int k = 0; k < 4; ++k)
                        if (solid[k])
                            link(faceEdge[(k + 3) % 4], faceEdge[k]);
                }
            }
        }
        std::array<bool, 12> visited{};
        for (int start = 0; start < 12; ++start) {
            if (degree[start] == 0 || visited[start])
                continue;
            std::vector<int> loop;
            // Each step takes the link that does not lead back. For mask 1 the walk is 0, 8, 4,
            // which is one triangle. Mask 254 gives the same walk, so the winding does not tell
            // which side is solid.
            int previous = -1, current = start;
            do {
                visited[current] = true;
                loop.push_back(current);
                const int next =
                    neighbours[current][0] != previous ? neighbours[current][0] : neighbours[current][1];
                previous = current;
                current = next;
            } while (current != start);
            // A loop of n edges gives n - 2 triangles around its first edge, so 5 edges give 3.
            for (std::size_t i = 1; i + 1 < loop.size(); ++i) {
                table[mask].push_back(loop[0]);
                table[mask].push_back(loop[i]);
                table[mask].push_back(loop[i + 1]);
            }
        }
    }
    return table;
}

} // namespace

const std::vector<std::vector<int>>& cubeCaseTriangles() {
    static const std::vector<std::vector<int>> table = buildCaseTable();
    return table;
}

// Values above zero are solid. No surface is made at the border of the grid, so solid that reaches
// the outermost samples leaves the mesh open there. A grid with fewer than two samples along an
// axis gives an empty mesh.
MeshData polygonise(const SampleGrid& grid) {
    const auto& table = cubeCaseTriangles();
    MeshData mesh;
    const std::size_t pointCount = static_cast<std::size_t>(grid.nx) * grid.ny * grid.nz;
    // One vertex per crossed grid edge, found again by every cell that shares the edge.
    std::vector<std::uint32_t> edgeVertex(pointCount * 3, UINT32_MAX);
    const auto pointIndex = [&](int x, int y, int z) {
        return static_cast<std::size_t>(x) +
               static_cast<std::size_t>(grid.nx) * (y + static_cast<std::size_t>(grid.ny) * z);
    };
    for (int z = 0; z + 1 < grid.nz; ++z) {
        for (int y = 0; y + 1 < grid.ny; ++y) {
            for (int x = 0; x + 1 < grid.nx; ++x) {
                int mask = 0;
                float corner[8];
                for (int c = 0; c < 8; ++c) {
                    corner[c] = grid.value(x + (c & 1), y + ((c >> 1) & 1), z + ((c >> 2) & 1));
                    // Exactly zero counts as empty, so a cut edge has one end above zero and the
                    // other not, and the division for t below never has equal ends.
                    if (corner[c] > 0.0f)
                        mask |= 1 << c;
                }
                const std::vector<int>& triangles = table[mask];
                if (triangles.empty())
                    continue;
                std::uint32_t corners[3];
                for (std::size_t i = 0; i < triangles.size(); ++i) {
                    const CubeEdge& edge = cubeEdges[triangles[i]];
                    const int fx = x + (edge.from & 1), fy = y + ((edge.from >> 1) & 1),
                              fz = z + ((edge.from >> 2) & 1);
                    // The slot belongs to the edge's lower grid point and its axis, so all cells
                    // around the edge reach the same one.
                    std::uint32_t& slot = edgeVertex[pointIndex(fx, fy, fz) * 3 + edge.axis];
                    if (slot == UINT32_MAX) {
                        const float a = corner[edge.from], b = corner[edge.to];
                        // With a = 0.3 and b = -0.1 this gives 0.75, three quarters of the way
                        // from the lower point.
                        const float t = a / (a - b);
                        const glm::vec3 p0 = grid.point(fx, fy, fz);
                        glm::vec3 p1 = p0;
                        p1[edge.axis] += grid.cellSize;
                        slot = mesh.addVertex(p0 + (p1 - p0) * t, glm::vec3(0.0f), glm::vec2(0.0f));
                    }
                    corners[i % 3] = slot;
                    if (i % 3 == 2 && corners[0] != corners[1] && corners[1] != corners[2] &&
                        corners[0] != corners[2])
                        mesh.addTriangle(corners[0], corners[1], corners[2]);
                }
            }
        }
    }
    return mesh;
}

// Groups vertices with a union-find, counts the triangles of each group and copies the largest.
// With equal counts the group holding the lowest vertex number wins, and an empty mesh gives an
// empty one.
MeshData keepLargestPiece(const MeshData& mesh) {
    std::vector<std::uint32_t> parent(mesh.positions.size());
    std::iota(parent.begin(), parent.end(), 0U);
    const auto find = [&](std::uint32_t v) {
        while (parent[v] != v) {
            // Pointing each visited vertex at its grandparent shortens the chain for later
            // searches.
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    };
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        for (int k = 1; k < 3; ++k) {
            const std::uint32_t a = find(mesh.indices[i]), b = find(mesh.indices[i + k]);
            // The smaller number becomes the root, so a root is the lowest vertex number of its
            // piece.
            if (a != b)
                parent[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<std::size_t> triangles(mesh.positions.size(), 0);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3)
        ++triangles[find(mesh.indices[i])];
    std::uint32_t largest = 0;
    for (std::uint32_t v = 0; v < triangles.size(); ++v)
        if (triangles[v] > triangles[largest])
            largest = v;
    MeshData kept;
    // Maps old vertex numbers to new ones, handed out at first use, so vertices of other pieces
    // are dropped and the kept triangles stay in order.
    std::vector<std::uint32_t> remap(mesh.positions.size(), UINT32_MAX);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        if (find(mesh.indices[i]) != largest)
            continue;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t v = mesh.indices[i + k];
            if (remap[v] == UINT32_MAX)
                remap[v] = kept.addVertex(mesh.positions[v], mesh.normals[v], mesh.uvs[v]);
            kept.indices.push_back(remap[v]);
        }
    }
    return kept;
}
