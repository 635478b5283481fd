#pragma once

#include "framework/material.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

// A mesh on the CPU side, in the form Geometry uploads: one entry per vertex in each of the
// three vertex arrays, three indices per triangle, counter-clockwise seen from the side the
// normals point to.
struct ShapeData {
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
};

// An indexed triangle mesh on the GPU with its own fixed model matrix and a shared material.
// Attribute locations: 0 position, 1 normal, 2 texture coordinate.
class Geometry {
public:
    Geometry(const glm::mat4& modelMatrix, const ShapeData& shape, std::shared_ptr<Material> material);
    ~Geometry();

    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;

    // Makes the material's shader current and draws with it. Sets only modelMatrix, normalMatrix
    // and the material's own uniforms; the view and projection are the caller's.
    void draw();

    const glm::mat4& getModelMatrix() const { return modelMatrix; }
    // For a HUD piece placed again when the window's size changes.
    void setModelMatrix(const glm::mat4& matrix) { modelMatrix = matrix; }
    std::uint32_t getIndexCount() const { return indexCount; }
    GLuint vertexArrayId() const { return vertexArray; }

private:
    GLuint vertexArray = 0;
    GLuint positionBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint uvBuffer = 0;
    GLuint indexBuffer = 0;
    std::uint32_t indexCount = 0;
    std::shared_ptr<Material> material;
    glm::mat4 modelMatrix;
};

// Makes the material's program current, sets modelMatrix, normalMatrix and the material's own
// uniforms, and draws `indexCount` indexed triangles of `vertexArray` from `firstIndex` on.
void drawWithMaterial(Material& material, const glm::mat4& modelMatrix, GLuint vertexArray,
                      GLsizei indexCount, std::uint32_t firstIndex = 0);

// Transpose of the inverse, cut to 3x3: keeps normals perpendicular under non-uniform scale.
glm::mat3 normalMatrixOf(const glm::mat4& modelMatrix);

// A width x height rectangle in the z = 0 plane, corner at the origin, facing +z; uv (0, 0) at
// the origin and (1, 1) at the far corner.
ShapeData createRectangleShape(float width, float height);

// A UV sphere round the origin, poles on the y axis: the two poles, then latitudeSegments - 1
// rings of longitudeSegments vertices each, north to south. Needs latitudeSegments >= 2;
// fewer give an empty shape.
ShapeData createSphereShape(std::uint32_t longitudeSegments, std::uint32_t latitudeSegments, float radius);
