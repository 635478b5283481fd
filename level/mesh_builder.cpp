/*
 * Builds indexed triangle meshes in memory and generates simple solid shapes from numbers alone.
 * The shape functions lay out vertices with position, normal and texture coordinate, join them by
 * index, and finish with orientToNormals, so the normals, not the order in which triangles are
 * written, decide which way a face looks. Positions, normals and uvs are parallel arrays that must
 * grow together, because one index selects from all three. Shapes are combined through append,
 * which moves the vertices and shifts the indices.
 */
#include "level/mesh_builder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace {
const float twoPi = 6.28318530718f;
}

// Out-of-range s and t are clamped, not wrapped. Iron has value 2, so s = 0 gives u = 2.02, and s
// = 1 or 1.3 both give u = 2.98.
glm::vec2 surfaceUv(Surface surface, float s, float t) {
    const float band = static_cast<float>(static_cast<int>(surface));
    return {band + 0.02f + 0.96f * std::clamp(s, 0.0f, 1.0f), 0.02f + 0.96f * std::clamp(t, 0.0f, 1.0f)};
}

// The returned index stays valid while vertices are only added at the end, so callers may keep it
// for later triangles.
std::uint32_t MeshData::addVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec2& uv) {
    positions.push_back(position);
    normals.push_back(normal);
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
}

void MeshData::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

// The transform's upper 3x3 part must be invertible and the other mesh's normals non-zero, or the
// normalised results are not finite. Winding is copied as it stands, so after a mirroring
// transform the faces disagree with their normals until orientToNormals runs.
void MeshData::append(const MeshData& other, const glm::mat4& transform) {
    // Taken before anything is pushed: with 10 vertices already here, the other mesh's index 3
    // becomes 13.
    const auto base = static_cast<std::uint32_t>(positions.size());
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (std::size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(glm::vec3(transform * glm::vec4(other.positions[i], 1.0f)));
        normals.push_back(glm::normalize(normalMatrix * other.normals[i]));
        uvs.push_back(other.uvs[i]);
    }
    for (const std::uint32_t index : other.indices)
        indices.push_back(base + index);
}

// A vertex used by six triangles counts six times, and one used by none does not count. Summing in
// double keeps small contributions from being lost in a large mesh; a mesh without indices gives
// the origin.
glm::vec3 MeshData::cornerCentroid() const {
    glm::dvec3 sum(0.0);
    for (const std::uint32_t index : indices)
        sum += glm::dvec3(positions[index]);
    return indices.empty() ? glm::vec3(0.0f) : glm::vec3(sum / static_cast<double>(indices.size()));
}

// Only vertices that share an index are blended. Copies at the same position, such as those along
// a texture seam or a sharp rim, are smoothed separately.
void MeshData::smoothNormals() {
    std::vector<glm::vec3> sums(positions.size(), glm::vec3(0.0f));
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]],
                        c = positions[indices[i + 2]];
        // Left unnormalised on purpose: its length is twice the triangle's area, which is what
        // weights the sum. It follows the winding, so triangles must already be turned
        // consistently or neighbours cancel out.
        const glm::vec3 face = glm::cross(b - a, c - a);
        for (int k = 0; k < 3; ++k)
            sums[indices[i + k]] += face;
    }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float length = glm::length(sums[i]);
        // A vertex with no triangles, or whose faces cancel exactly, keeps its previous normal
        // instead of being divided by zero.
        if (length > 0.0f)
            normals[i] = sums[i] / length;
    }
}

// Normals must be set first. Only the sign of the dot product matters, so their sum needs no
// normalising; zero normals or a triangle without area give 0 and leave the order alone.
void MeshData::orientToNormals() {
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]],
                        c = positions[indices[i + 2]];
        const glm::vec3 face = glm::cross(b - a, c - a);
        const glm::vec3 wanted = normals[indices[i]] + normals[indices[i + 1]] + normals[indices[i + 2]];
        if (glm::dot(face, wanted) < 0.0f)
            std::swap(indices[i + 1], indices[i + 2]);
    }
}

MeshData makeBox(const glm::vec3& size, Surface surface) {
    MeshData mesh;
    const glm::vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            glm::vec3 normal(0.0f);
            normal[axis] = side ? 1.0f : -1.0f;
            // The other two axes in cyclic order, so a cross b points along +axis. The corners
            // therefore wind correctly for the positive side, and the negative side is turned by
            // orientToNormals. Each face has its own four vertices, which keeps its normal flat.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            std::uint32_t corner[4];
            for (int k = 0; k < 4; ++k) {
                const float sa = (k == 1 || k == 2) ? 1.0f : -1.0f;
                const float sb = (k >= 2) ? 1.0f : -1.0f;
                glm::vec3 p(0.0f);
                p[axis] = normal[axis] * h[axis];
                p[a] = sa * h[a];
                p[b] = sb * h[b];
                corner[k] =
                    mesh.addVertex(p, normal, surfaceUv(surface, (sa + 1.0f) * 0.5f, (sb + 1.0f) * 0.5f));
            }
            mesh.addTriangle(corner[0], corner[1], corner[2]);
            mesh.addTriangle(corner[0], corner[2], corner[3]);
        }
    }
    mesh.orientToNormals();
    return mesh;
}

MeshData makeLathe(const std::vector<glm::vec2>& profile, int segments, Surface surface) {
    MeshData mesh;
    const int rows = static_cast<int>(profile.size());
    float total = 0.0f;
    std::vector<float> along(profile.size(), 0.0f);
    // Distance along the profile, so the texture is spread by length rather than by point count:
    // steps of 1 and 3 put the middle point at 0.25.
    for (int i = 1; i < rows; ++i) {
        total += glm::length(profile[i] - profile[i - 1]);
        along[i] = total;
    }
    for (int i = 0; i < rows; ++i) {
        // Profile normal from the neighbouring points: perpendicular to the profile, pointing outwards.
        const glm::vec2 prev = profile[std::max(i - 1, 0)], next = profile[std::min(i + 1, rows - 1)];
        const glm::vec2 tangent = next - prev;
        // The tangent turned a quarter clockwise. Going straight up, (0, 1) gives (1, 0), away
        // from the axis; a profile listed top to bottom would give normals pointing inwards.
        glm::vec2 outward(tangent.y, -tangent.x);
        if (glm::length(outward) > 0.0f)
            outward = glm::normalize(outward);
        // One column more than there are segments: the last repeats the first position but carries
        // s = 1, so the texture does not run backwards across the closing strip.
        for (int j = 0; j <= segments; ++j) {
            const float angle = twoPi * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(angle), s = std::sin(angle);
            const glm::vec3 p(profile[i].x * c, profile[i].y, profile[i].x * s);
            const glm::vec3 n(outward.x * c, outward.y, outward.x * s);
            mesh.addVertex(p, n,
                           surfaceUv(surface, static_cast<float>(j) / static_cast<float>(segments),
                                     total > 0.0f ? along[i] / total : 0.0f));
        }
    }
    const int stride = segments + 1;
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j < segments; ++j) {
            const auto a = static_cast<std::uint32_t>(i * stride + j);
            const auto b = a + 1;
            const auto c = static_cast<std::uint32_t>(a + stride), d = c + 1;
            // On a row of radius 0, a and b are the same point, so this triangle would have no
            // area. The check below does the same for c and d on the upper row.
            if (profile[i].x > 0.0f)
                mesh.addTriangle(a, c, b);
            if (profile[i + 1].x > 0.0f)
                mesh.addTriangle(b, c, d);
        }
    }
    mesh.orientToNormals();
    return mesh;
}

MeshData makeCylinder(float radius, float height, int segments, Surface surface) {
    // Sharp rims: each cap and the side get their own rows.
    MeshData side = makeLathe({{radius, 0.0f}, {radius, height}}, segments, surface);
    for (auto& n : side.normals)
        n = glm::normalize(glm::vec3(n.x, 0.0f, n.z));
    // The profile's direction decides which way a cap faces: from the axis outwards the lathe
    // normal is (0, -1), while the top cap runs inwards and gets (0, 1).
    MeshData bottom = makeLathe({{0.0f, 0.0f}, {radius, 0.0f}}, segments, surface);
    for (auto& n : bottom.normals)
        n = glm::vec3(0.0f, -1.0f, 0.0f);
    MeshData top = makeLathe({{radius, height}, {0.0f, height}}, segments, surface);
    for (auto& n : top.normals)
        n = glm::vec3(0.0f, 1.0f, 0.0f);
    side.append(bottom);
    side.append(top);
    side.orientToNormals();
    return side;
}

MeshData makeEllipsoid(const glm::vec3& radii, int segments, int rings, Surface surface) {
    MeshData mesh;
    for (int i = 0; i <= rings; ++i) {
        const float polar = 3.14159265f * static_cast<float>(i) / static_cast<float>(rings);
        for (int j = 0; j <= segments; ++j) {
            const float angle = twoPi * static_cast<float>(j) / static_cast<float>(segments);
            const glm::vec3 unit(std::sin(polar) * std::cos(angle), -std::cos(polar),
                                 std::sin(polar) * std::sin(angle));
            // Dividing by the radii gives the true normal of a stretched sphere, which leans
            // towards the shorter axis. With radii (2, 1, 1), the unit point (0.71, 0.71, 0) has a
            // normal of about (0.45, 0.89, 0). No radius may be 0.
            const glm::vec3 n = glm::normalize(unit / radii);
            mesh.addVertex(unit * radii, n,
                           surfaceUv(surface, static_cast<float>(j) / static_cast<float>(segments),
                                     static_cast<float>(i) / static_cast<float>(rings)));
        }
    }
    const int stride = segments + 1;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const auto a = static_cast<std::uint32_t>(i * stride + j);
            const auto b = a + 1, c = static_cast<std::uint32_t>(a + stride), d = c + 1;
            // The poles are recognised by row number, since the sine of the rounded pi need not be
            // exactly 0.
            if (i > 0)
                mesh.addTriangle(a, c, b);
            if (i + 1 < rings)
                mesh.addTriangle(b, c, d);
        }
    }
    mesh.orientToNormals();
    return mesh;
}

// Both directions repeat their first vertices at the end for the texture seam. The vector n serves
// as normal and as offset from the tube's centre line, so the distance from the axis runs from
// majorRadius - minorRadius to majorRadius + minorRadius.
MeshData makeTorus(float majorRadius, float minorRadius, int segments, int sides, Surface surface) {
    MeshData mesh;
    for (int i = 0; i <= segments; ++i) {
        const float a = twoPi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 radial(std::cos(a), 0.0f, std::sin(a));
        for (int j = 0; j <= sides; ++j) {
            const float b = twoPi * static_cast<float>(j) / static_cast<float>(sides);
            const glm::vec3 n = radial * std::cos(b) + glm::vec3(0.0f, std::sin(b), 0.0f);
            mesh.addVertex(radial * majorRadius + n * minorRadius, n,
                           surfaceUv(surface, static_cast<float>(i) / static_cast<float>(segments),
                                     static_cast<float>(j) / static_cast<float>(sides)));
        }
    }
    const int stride = sides + 1;
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < sides; ++j) {
            const auto a = static_cast<std::uint32_t>(i * stride + j);
            const auto b = a + 1, c = static_cast<std::uint32_t>(a + stride), d = c + 1;
            // This order faces into the tube, so the closing orientToNormals is what turns these
            // triangles outwards.
            mesh.addTriangle(a, c, b);
            mesh.addTriangle(b, c, d);
        }
    }
    mesh.orientToNormals();
    return mesh;
}

// Needs at least two points, a radius for each, and no repeated neighbouring points, because
// directions are normalised without a check.
MeshData makeTube(const std::vector<glm::vec3>& path, const std::vector<float>& radii, int sides,
                  Surface surface, bool capEnds) {
    MeshData mesh;
    const int count = static_cast<int>(path.size());
    // A frame carried along the path (parallel transport) so the tube does not twist.
    glm::vec3 forward = glm::normalize(path[1] - path[0]);
    glm::vec3 side = glm::cross(forward, glm::vec3(0.0f, 1.0f, 0.0f));
    // A vertical start is parallel to +Y and leaves no cross product, so +X is used: a path going
    // straight up starts with side = (0, 0, -1).
    if (glm::length(side) < 1e-3f)
        side = glm::cross(forward, glm::vec3(1.0f, 0.0f, 0.0f));
    side = glm::normalize(side);
    float travelled = 0.0f, total = 0.0f;
    for (int i = 1; i < count; ++i)
        total += glm::length(path[i] - path[i - 1]);
    for (int i = 0; i < count; ++i) {
        const glm::vec3 next = path[std::min(i + 1, count - 1)], prev = path[std::max(i - 1, 0)];
        const glm::vec3 newForward = glm::normalize(next - prev);
        // Removes the part of side that lies along the new direction, keeping the ring square to
        // the path while turning it as little as possible. A bend that brings the direction onto
        // side itself would leave nothing to normalise.
        side = glm::normalize(side - newForward * glm::dot(side, newForward));
        forward = newForward;
        const glm::vec3 up = glm::cross(side, forward);
        if (i > 0)
            travelled += glm::length(path[i] - path[i - 1]);
        for (int j = 0; j <= sides; ++j) {
            const float a = twoPi * static_cast<float>(j) / static_cast<float>(sides);
            const glm::vec3 n = side * std::cos(a) + up * std::sin(a);
            mesh.addVertex(path[i] + n * radii[i], n,
                           surfaceUv(surface, static_cast<float>(j) / static_cast<float>(sides),
                                     total > 0.0f ? travelled / total : 0.0f));
        }
    }
    const int stride = sides + 1;
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = 0; j < sides; ++j) {
            const auto a = static_cast<std::uint32_t>(i * stride + j);
            const auto b = a + 1, c = static_cast<std::uint32_t>(a + stride), d = c + 1;
            mesh.addTriangle(a, c, b);
            mesh.addTriangle(b, c, d);
        }
    }
    if (capEnds) {
        for (int end = 0; end < 2; ++end) {
            const int i = end ? count - 1 : 0;
            // Points out of the tube at either end.
            const glm::vec3 n = glm::normalize(end ? path[i] - path[i - 1] : path[0] - path[1]);
            const std::uint32_t centre =
                mesh.addVertex(path[i], n, surfaceUv(surface, 0.5f, end ? 1.0f : 0.0f));
            const auto first = static_cast<std::uint32_t>(mesh.positions.size());
            for (int j = 0; j <= sides; ++j) {
                const auto ringIndex = static_cast<std::uint32_t>(i * stride + j);
                // The ring is copied so the cap can have a flat normal and a sharp rim. Passing
                // elements of the growing arrays works because addVertex reads each argument once,
                // in a push_back, which accepts an element of its own vector.
                mesh.addVertex(mesh.positions[ringIndex], n, mesh.uvs[ringIndex]);
            }
            for (int j = 0; j < sides; ++j)
                mesh.addTriangle(centre, first + static_cast<std::uint32_t>(j),
                                 first + static_cast<std::uint32_t>(j + 1));
        }
    }
    mesh.orientToNormals();
    return mesh;
}

// The direction must not be zero. The helper changes near the Z axis, where the cross product
// would vanish, so the roll about the direction can jump there: +Z gives the columns +Y, +Z, +X.
glm::mat4 alignYTo(const glm::vec3& direction) {
    const glm::vec3 y = glm::normalize(direction);
    // Upright stays unturned: +Y gives the identity.
    const glm::vec3 helper =
        std::fabs(y.z) < 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 x = glm::normalize(glm::cross(y, helper));
    const glm::vec3 z = glm::cross(x, y);
    return glm::mat4(glm::vec4(x, 0.0f), glm::vec4(y, 0.0f), glm::vec4(z, 0.0f), glm::vec4(0, 0, 0, 1));
}
