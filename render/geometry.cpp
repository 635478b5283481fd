/*
 * Builds simple meshes on the CPU, uploads them to OpenGL buffers and draws them with a material.
 * A ShapeData goes into the Geometry constructor, which copies it to the GPU and keeps only the
 * index count, so the shape may be dropped afterwards. Drawing runs through drawWithMaterial,
 * which also serves callers that hold a vertex array of their own. Construction, drawing and
 * destruction all need the OpenGL context to be current.
 */
#include "render/geometry.h"

#include <cmath>
#include <limits>

namespace {

// Records the buffer in whichever vertex array is bound, so the caller binds that first. T must be
// exactly `components` tightly packed floats, since the stride is 0. The caller owns the returned
// buffer.
template <typename T>
GLuint uploadAttribute(GLuint location, const std::vector<T>& values, GLint components) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(values.size() * sizeof(T)), values.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    return buffer;
}

} // namespace

Geometry::Geometry(const glm::mat4& modelMatrix, const ShapeData& shape, std::shared_ptr<Material> material)
    : material(std::move(material)), modelMatrix(modelMatrix) {
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    positionBuffer = uploadAttribute(0, shape.positions, 3);
    normalBuffer = uploadAttribute(1, shape.normals, 3);
    uvBuffer = uploadAttribute(2, shape.uvs, 2);

    glGenBuffers(1, &indexBuffer);
    // The bound vertex array remembers this binding, which is how drawing later finds the indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(shape.indices.size() * sizeof(std::uint32_t)), shape.indices.data(),
                 GL_STATIC_DRAW);
    indexCount = static_cast<std::uint32_t>(shape.indices.size());

    // Vertex array first, so it keeps its index buffer.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

Geometry::~Geometry() {
    glDeleteBuffers(1, &positionBuffer);
    glDeleteBuffers(1, &normalBuffer);
    glDeleteBuffers(1, &uvBuffer);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
}

void Geometry::draw() {
    // The material is dereferenced unchecked, so it must not be null.
    drawWithMaterial(*material, modelMatrix, vertexArray, static_cast<GLsizei>(indexCount));
}

void drawWithMaterial(Material& material, const glm::mat4& modelMatrix, GLuint vertexArray,
                      GLsizei indexCount, std::uint32_t firstIndex) {
    Shader& shader = material.getShader();
    // The program has to be current before the uniforms are set and the draw is issued.
    shader.use();
    shader.setUniform("modelMatrix", modelMatrix);
    shader.setUniform("normalMatrix", normalMatrixOf(modelMatrix));
    material.setUniforms();

    glBindVertexArray(vertexArray);
    // With an index buffer bound, the last argument is a byte offset into it, not a pointer:
    // firstIndex 6 becomes 24.
    glDrawElements(
        GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * sizeof(std::uint32_t)));
    glBindVertexArray(0);
}

glm::mat3 normalMatrixOf(const glm::mat4& modelMatrix) {
    // The matrix must be invertible, so no axis may be scaled by 0. A scale of (2, 1, 1) gives
    // (0.5, 1, 1) for normals; their length is not kept.
    return glm::mat3(glm::transpose(glm::inverse(modelMatrix)));
}

ShapeData createRectangleShape(float width, float height) {
    ShapeData shape;
    shape.positions = {{0.0f, 0.0f, 0.0f}, {width, 0.0f, 0.0f}, {width, height, 0.0f}, {0.0f, height, 0.0f}};
    shape.normals.assign(4, glm::vec3(0.0f, 0.0f, 1.0f));
    shape.uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // The two triangles share the diagonal from corner 0 to corner 2.
    shape.indices = {0, 1, 2, 2, 3, 0};
    return shape;
}

ShapeData createSphereShape(std::uint32_t longitudeSegments, std::uint32_t latitudeSegments, float radius) {
    const float pi = 3.1415927f;
    const float twoPi = 6.2831855f;
    const std::uint32_t columns = longitudeSegments;
    ShapeData shape;
    // Below two latitude segments the south cap would index vertices that do not exist.
    if (latitudeSegments < 2) {
        return shape;
    }
    // Counted in 64 bits so the product cannot wrap before it is compared with what a 32-bit index
    // can address. 32 by 16 segments give 2 + 15 * 32 = 482 vertices.
    const std::uint64_t vertexCount = 2 + static_cast<std::uint64_t>(latitudeSegments - 1) * columns;
    if (vertexCount > std::numeric_limits<std::uint32_t>::max()) {
        return shape;
    }
    shape.positions.reserve(vertexCount);
    shape.normals.reserve(vertexCount);
    shape.uvs.reserve(vertexCount);
    // The two caps take 6 * columns indices together and each of the latitudeSegments - 2 bands
    // between rings takes as many.
    shape.indices.reserve(static_cast<std::size_t>(6) * columns * (latitudeSegments - 1));

    // The poles must be pushed first, north and then south, because the caps refer to them as
    // vertices 0 and 1.
    shape.positions.push_back({0.0f, radius, 0.0f});
    shape.normals.push_back({0.0f, 1.0f, 0.0f});
    shape.uvs.push_back({0.0f, 0.0f});
    shape.positions.push_back({0.0f, -radius, 0.0f});
    shape.normals.push_back({0.0f, -1.0f, 0.0f});
    shape.uvs.push_back({0.0f, 1.0f});

    // The last column joins back to column 0, so no ring repeats its first vertex.
    auto next = [columns](std::uint32_t column) { return column + 1 == columns ? 0 : column + 1; };

    // Caps first, from the fixed numbering: ring k starts at 2 + (k - 1) * columns.
    const std::uint32_t lastRing = 2 + (latitudeSegments - 2) * columns;
    for (std::uint32_t i = 0; i < columns; ++i) {
        shape.indices.insert(shape.indices.end(), {0, 2 + next(i), 2 + i});
        shape.indices.insert(shape.indices.end(), {lastRing + i, lastRing + next(i), 1});
    }

    for (std::uint32_t k = 1; k < latitudeSegments; ++k) {
        float theta = static_cast<float>(k) * pi / static_cast<float>(latitudeSegments);
        float y = radius * std::cos(theta);
        float ringRadius = radius * std::sin(theta);
        float v = theta / pi;
        std::uint32_t current = 2 + (k - 1) * columns;
        // On the first ring this can wrap round below zero; it is used only from the second ring
        // on.
        std::uint32_t previous = current - columns;
        for (std::uint32_t j = 0; j < columns; ++j) {
            float phi = static_cast<float>(2 * j) * pi / static_cast<float>(columns);
            glm::vec3 position(ringRadius * std::cos(phi), y, ringRadius * std::sin(phi));
            shape.positions.push_back(position);
            float length = glm::length(position);
            // A radius of 0 puts each vertex at the origin, where dividing by the length would
            // give NaN; such normals point up.
            shape.normals.push_back(length > 0.0f ? position / length : glm::vec3(0.0f, 1.0f, 0.0f));
            shape.uvs.push_back({phi / twoPi, v});
            // The first ring has only the north cap above it. With 4 columns, k = 2 and j = 3,
            // current is 6 and previous is 2, so the triangles are 9, 2, 6 and 2, 9, 5.
            if (k >= 2) {
                shape.indices.insert(shape.indices.end(),
                                     {current + j, previous + next(j), current + next(j)});
                shape.indices.insert(shape.indices.end(), {previous + next(j), current + j, previous + j});
            }
        }
    }
    return shape;
}
