#include "level/marching_cubes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace {

// Corner c of a cell sits at (c & 1, (c >> 1) & 1, (c >> 2) & 1). Edge e runs along axis e / 4.
struct CubeEdge {
    int from, to, axis;
};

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

int edgeBetween(int a, int b) {
    for (int e = 0; e < 12; ++e)
        if ((cubeEdges[e].from == a && cubeEdges[e].to == b) ||
            (cubeEdges[e].from == b && cubeEdges[e].to == a))
            return e;
    return -1;
}

// Cube edge e lies in two faces of the cell; two edges share a face when these meet.
bool shareFace(int a, int b) {
    const auto faces = [](int e) {
        const int axis = cubeEdges[e].axis, corner = cubeEdges[e].from;
        const int first = (axis + 1) % 3, second = (axis + 2) % 3;
        return std::array<int, 2>{first * 2 + ((corner >> first) & 1), second * 2 + ((corner >> second) & 1)};
    };
    const auto fa = faces(a), fb = faces(b);
    return fa[0] == fb[0] || fa[0] == fb[1] || fa[1] == fb[0] || fa[1] == fb[1];
}

// Triangles of one loop. A diagonal lying in a face of the cell could meet the neighbour's own
// diagonal there and make a doubled, folded surface, so the fan starts where none of its diagonals
// does; failing that, the loop is fanned round its centre.
std::vector<int> triangulateLoop(const std::vector<int>& loop) {
    const int n = static_cast<int>(loop.size());
    std::vector<int> triangles;
    for (int start = 0; start < n; ++start) {
        bool clean = true;
        for (int i = 2; i + 1 < n && clean; ++i)
            clean = !shareFace(loop[start], loop[(start + i) % n]);
        if (clean) {
            for (int i = 1; i + 1 < n; ++i)
                triangles.insert(triangles.end(), {start, (start + i) % n, (start + i + 1) % n});
            return triangles;
        }
    }
    for (int i = 0; i < n; ++i)
        triangles.insert(triangles.end(), {n, i, (i + 1) % n});
    return triangles;
}

// Builds the case table instead of transcribing one: on every face the crossings are joined into
// segments (an ambiguous face always cuts its solid corners off, which both cells sharing the face
// agree on), and the segments close into loops around the cell.
std::vector<std::vector<CellPolygon>> buildCaseTable() {
    std::vector<std::vector<CellPolygon>> table(256);
    for (int mask = 0; mask < 256; ++mask) {
        std::array<std::array<int, 2>, 12> neighbours{};
        std::array<int, 12> degree{};
        const auto link = [&](int a, int b) {
            neighbours[a][degree[a]++] = b;
            neighbours[b][degree[b]++] = a;
        };
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                const int b = (axis + 1) % 3, c = (axis + 2) % 3;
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
            CellPolygon polygon;
            int previous = -1, current = start;
            do {
                visited[current] = true;
                polygon.edges.push_back(current);
                const int next =
                    neighbours[current][0] != previous ? neighbours[current][0] : neighbours[current][1];
                previous = current;
                current = next;
            } while (current != start);
            polygon.triangles = triangulateLoop(polygon.edges);
            table[mask].push_back(polygon);
        }
    }
    return table;
}

} // namespace

const std::vector<std::vector<CellPolygon>>& cubeCasePolygons() {
    static const std::vector<std::vector<CellPolygon>> table = buildCaseTable();
    return table;
}

MeshData polygonise(const SampleGrid& grid) {
    const auto& table = cubeCasePolygons();
    MeshData mesh;
    const std::size_t pointCount = static_cast<std::size_t>(grid.nx) * grid.ny * grid.nz;
    // One vertex per crossed grid edge, found again by every cell that shares the edge.
    std::vector<std::uint32_t> edgeVertex(pointCount * 3, UINT32_MAX);
    const auto pointIndex = [&](int x, int y, int z) {
        return static_cast<std::size_t>(x) +
               static_cast<std::size_t>(grid.nx) * (y + static_cast<std::size_t>(grid.ny) * z);
    };
    std::vector<std::uint32_t> corners;
    for (int z = 0; z + 1 < grid.nz; ++z) {
        for (int y = 0; y + 1 < grid.ny; ++y) {
            for (int x = 0; x + 1 < grid.nx; ++x) {
                int mask = 0;
                float corner[8];
                for (int c = 0; c < 8; ++c) {
                    corner[c] = grid.value(x + (c & 1), y + ((c >> 1) & 1), z + ((c >> 2) & 1));
                    if (corner[c] > 0.0f)
                        mask |= 1 << c;
                }
                for (const CellPolygon& polygon : table[mask]) {
                    corners.clear();
                    glm::vec3 centre(0.0f);
                    for (const int e : polygon.edges) {
                        const CubeEdge& edge = cubeEdges[e];
                        const int fx = x + (edge.from & 1), fy = y + ((edge.from >> 1) & 1),
                                  fz = z + ((edge.from >> 2) & 1);
                        std::uint32_t& slot = edgeVertex[pointIndex(fx, fy, fz) * 3 + edge.axis];
                        if (slot == UINT32_MAX) {
                            const float a = corner[edge.from], b = corner[edge.to];
                            const float t = a / (a - b);
                            const glm::vec3 p0 = grid.point(fx, fy, fz);
                            glm::vec3 p1 = p0;
                            p1[edge.axis] += grid.cellSize;
                            slot = mesh.addVertex(p0 + (p1 - p0) * t, glm::vec3(0.0f), glm::vec2(0.0f));
                        }
                        corners.push_back(slot);
                        centre += mesh.positions[slot];
                    }
                    const std::size_t n = polygon.edges.size();
                    // The loop faces the air when its turning agrees with the way out of the rock
                    // along its edges: told by the samples themselves, so a sliver thinner than a
                    // cell is wound like the rest and no back face of the rock is ever the nearest.
                    glm::vec3 turning(0.0f), outwards(0.0f);
                    for (std::size_t i = 0; i < n; ++i) {
                        const CubeEdge& edge = cubeEdges[polygon.edges[i]];
                        outwards[edge.axis] += corner[edge.from] > 0.0f ? 1.0f : -1.0f;
                        const glm::vec3 first = mesh.positions[corners[0]];
                        turning += glm::cross(mesh.positions[corners[i]] - first,
                                              mesh.positions[corners[(i + 1) % n]] - first);
                    }
                    const bool reversed = glm::dot(turning, outwards) < 0.0f;
                    if (std::find(polygon.triangles.begin(), polygon.triangles.end(), static_cast<int>(n)) !=
                        polygon.triangles.end())
                        corners.push_back(
                            mesh.addVertex(centre / static_cast<float>(n), glm::vec3(0.0f), glm::vec2(0.0f)));
                    for (std::size_t i = 0; i + 2 < polygon.triangles.size(); i += 3)
                        mesh.addTriangle(corners[polygon.triangles[i]],
                                         corners[polygon.triangles[i + (reversed ? 2 : 1)]],
                                         corners[polygon.triangles[i + (reversed ? 1 : 2)]]);
                }
            }
        }
    }
    return mesh;
}

MeshData keepLargestPiece(const MeshData& mesh) {
    std::vector<std::uint32_t> parent(mesh.positions.size());
    std::iota(parent.begin(), parent.end(), 0U);
    const auto find = [&](std::uint32_t v) {
        while (parent[v] != v) {
            parent[v] = parent[parent[v]];
            v = parent[v];
        }
        return v;
    };
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        for (int k = 1; k < 3; ++k) {
            const std::uint32_t a = find(mesh.indices[i]), b = find(mesh.indices[i + k]);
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
