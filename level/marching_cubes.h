#pragma once

#include "level/mesh_builder.h"

#include <glm/glm.hpp>

#include <vector>

// Values of a field on a regular grid; value(x, y, z) sits at origin + cellSize * (x, y, z).
struct SampleGrid {
    glm::vec3 origin{0.0f};
    float cellSize = 1.0f;
    int nx = 0, ny = 0, nz = 0;
    std::vector<float> values;

    float value(int x, int y, int z) const {
        return values[static_cast<std::size_t>(x) +
                      static_cast<std::size_t>(nx) * (y + static_cast<std::size_t>(ny) * z)];
    }
    glm::vec3 point(int x, int y, int z) const {
        return origin +
               cellSize * glm::vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    }
};

// The zero surface of the grid as shared-vertex triangles (positions and indices only; normals and
// texture coordinates are left for the caller). Positive values are solid. Adjacent cells always agree
// on their shared faces, so the surface has no cracks.
MeshData polygonise(const SampleGrid& grid);

// Keeps only the largest edge-connected piece of a mesh, dropping stray bubbles and specks.
MeshData keepLargestPiece(const MeshData& mesh);

// One loop of surface crossing a cell, and its triangles. Corners 0..n-1 of a triangle are the
// loop's vertices (on the cell edges listed); corner n is the loop's centre, used only where every
// diagonal of the loop would lie in a face of the cell.
struct CellPolygon {
    std::vector<int> edges;
    std::vector<int> triangles;
};

// The polygons of each of the 256 sign cases of a cell (exposed for tests of the table).
const std::vector<std::vector<CellPolygon>>& cubeCasePolygons();
