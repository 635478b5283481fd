#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

// Surfaces of the procedural shader, chosen by the integer part of u.
enum class Surface { Rock = 0, Wood = 1, Iron = 2, Gold = 3, Cloth = 4, Skin = 5, Glow = 6 };

// Texture coordinate of a surface with its own pattern coordinates s, t in [0, 1]. The fraction is kept
// away from 0 and 1 so no rounding can carry it into the next surface's band.
glm::vec2 surfaceUv(Surface surface, float s, float t);

// An indexed triangle mesh being built, in the coordinates of whoever appends to it.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;

    std::uint32_t addVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv);
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Appends another mesh moved by a transform (normals follow the inverse transpose).
    void append(const MeshData& other, const glm::mat4& transform = glm::mat4(1.0f));
    std::size_t triangleCount() const { return indices.size() / 3; }
    // Mean of the corners of all triangles: the importer gives every corner its own vertex.
    glm::vec3 cornerCentroid() const;
    // Replaces the normals with area-weighted averages of the faces around each vertex.
    void smoothNormals();
    // Turns every triangle so its winding agrees with its vertices' normals.
    void orientToNormals();
};

// Primitives, each built around the origin; move them with MeshData::append.
MeshData makeBox(const glm::vec3& size, Surface surface);
// A surface of revolution about +Y through profile points (radius, height), bottom to top.
MeshData makeLathe(const std::vector<glm::vec2>& profile, int segments, Surface surface);
MeshData makeCylinder(float radius, float height, int segments,
                      Surface surface); // y from 0 to height, capped
MeshData makeEllipsoid(const glm::vec3& radii, int segments, int rings, Surface surface);
// A ring about +Y: major radius in the XZ plane, minor radius of the tube.
MeshData makeTorus(float majorRadius, float minorRadius, int segments, int sides, Surface surface);
// A tube of round cross-section through a path of points with a radius at each point.
MeshData makeTube(const std::vector<glm::vec3>& path, const std::vector<float>& radii, int sides,
                  Surface surface, bool capEnds);

// Rotation taking +Y to the given direction (any unit vector).
glm::mat4 alignYTo(const glm::vec3& direction);
