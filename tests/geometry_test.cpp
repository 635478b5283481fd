/*
 * Checks the shapes the renderer draws, first as plain arrays of numbers and then as pixels. The
 * rectangle and sphere builders return positions, normals, texture coordinates and triangle
 * indices, which are compared with counts and directions worked out by hand, and the normal matrix
 * is tried on a slanted surface. The drawing tests hand such a shape to a Geometry together with a
 * model matrix and a shared material, draw it into a 64 x 64 target and read back how much of it
 * turned green. They need a working GL context, which their fixture creates before it loads the
 * shader and the material.
 */
#include "render/geometry.h"

#include "support/gl_context.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The rectangle starts at the origin and is not centred on it. Seen from +z its triangles run
// counter-clockwise: for 0, 1, 2 the edges from corner 0 are (300, 0) and (300, 200), and their
// cross product has z = 300 x 200 = 60000, above zero and on the side of the normal.
TEST(RectangleShape, HasTheFourCornersAndTwoCounterClockwiseTriangles) {
    ShapeData shape = createRectangleShape(300.0f, 200.0f);
    const glm::vec3 positions[] = {{0, 0, 0}, {300, 0, 0}, {300, 200, 0}, {0, 200, 0}};
    const glm::vec2 uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The sizes are asserted, not just expected, because the loop below indexes all three arrays
    // up to 3.
    ASSERT_EQ(shape.positions.size(), 4u);
    ASSERT_EQ(shape.normals.size(), 4u);
    ASSERT_EQ(shape.uvs.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shape.positions[i], positions[i]) << i;
        EXPECT_EQ(shape.normals[i], glm::vec3(0, 0, 1)) << i;
        EXPECT_EQ(shape.uvs[i], uvs[i]) << i;
    }
    EXPECT_EQ(shape.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
}

// Every triangle of the sphere must face away from the centre. With one or two columns the
// triangles lie in planes through the axis (degenerate): they only have to index real vertices.
void expectClosedOutwardSphere(const ShapeData& shape, std::uint32_t columns, std::uint32_t segments,
                               float radius) {
    // Two poles plus segments - 1 rings of one vertex per column: 18 x 18 gives 2 + 17 x 18 = 308.
    // Callers must pass at least 2 segments; with 0 the unsigned subtraction would wrap around.
    std::size_t vertices = 2 + static_cast<std::size_t>(segments - 1) * columns;
    ASSERT_EQ(shape.positions.size(), vertices);
    ASSERT_EQ(shape.normals.size(), vertices);
    ASSERT_EQ(shape.uvs.size(), vertices);
    // Each column has one triangle in either cap and two in each of the segments - 2 bands between
    // rings, so 2 + 2 x (segments - 2) triangles of 3 indices. For 18 x 18 that is 6 x 18 x 17 =
    // 1836.
    ASSERT_EQ(shape.indices.size(), 6u * columns * (segments - 1));
    // Must come before the triangle loop, which uses these indices to look up positions. A failed
    // ASSERT leaves this helper but not the test that called it.
    for (std::uint32_t index : shape.indices) {
        ASSERT_LT(index, vertices);
    }
    // A position divided by the radius is the unit direction away from the centre, so a unit
    // normal pointing straight out gives a dot product of 1.
    for (std::size_t v = 0; v < vertices; ++v) {
        EXPECT_NEAR(glm::length(shape.positions[v]), radius, 1e-5f) << v;
        EXPECT_NEAR(glm::dot(shape.normals[v], shape.positions[v] / radius), 1.0f, 1e-5f) << v;
    }
    // The cross product of two edges points to the side from which the corners run
    // counter-clockwise, and the corners' mean points away from the centre. A positive dot product
    // means both agree; a triangle with two corners swapped gives a negative one. Only the sign
    // counts, so small triangles need no tolerance.
    for (std::size_t t = 0; columns >= 3 && t < shape.indices.size(); t += 3) {
        glm::vec3 a = shape.positions[shape.indices[t]];
        glm::vec3 b = shape.positions[shape.indices[t + 1]];
        glm::vec3 c = shape.positions[shape.indices[t + 2]];
        glm::vec3 facing = glm::cross(b - a, c - a);
        EXPECT_GT(glm::dot(facing, (a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3;
    }
}

TEST(SphereShape, EighteenByEighteenHasThe308VerticesAnd1836IndicesFacingOut) {
    ShapeData shape = createSphereShape(18, 18, 0.3f);
    EXPECT_EQ(shape.positions.size(), 308u);
    EXPECT_EQ(shape.indices.size(), 1836u);
    // The largest index is the last vertex, so the numbering has no unused tail: 308 vertices, 0
    // to 307.
    EXPECT_EQ(*std::max_element(shape.indices.begin(), shape.indices.end()), 307u);
    expectClosedOutwardSphere(shape, 18, 18, 0.3f);

    // The caps come first, north and south alternating, from the fixed numbering.
    const std::uint32_t lastRing = 2 + 16 * 18;
    // Vertices 0 and 1 are the poles, ring 1 starts at 2 and ring 17 at 2 + 16 x 18 = 290. Column
    // 0 thus gives the north triangle 0, 3, 2 and the south triangle 290, 291, 1, each turning so
    // that it faces outward.
    EXPECT_EQ(std::vector<std::uint32_t>(shape.indices.begin(), shape.indices.begin() + 6),
              (std::vector<std::uint32_t>{0, 3, 2, lastRing, lastRing + 1, 1}));
    // The last column joins back to column 0 rather than to a duplicated seam.
    std::size_t lastNorthCap = 6 * 17;
    // Each column takes 6 indices for its two caps, so column 17 starts at 102. Its north triangle
    // is 0, next column, own column: the next one wraps to vertex 2, and its own is 2 + 17 = 19.
    EXPECT_EQ(shape.indices[lastNorthCap + 1], 2u);
    EXPECT_EQ(shape.indices[lastNorthCap + 2], 19u);

    EXPECT_EQ(shape.positions[0], glm::vec3(0, 0.3f, 0));
    EXPECT_EQ(shape.positions[1], glm::vec3(0, -0.3f, 0));
    EXPECT_EQ(shape.uvs[0], glm::vec2(0, 0));
    EXPECT_EQ(shape.uvs[1], glm::vec2(0, 1));
    // Column 1 of ring 1 turns from +x towards +z.
    EXPECT_GT(shape.positions[3].z, 0.0f);
    // Vertex 3 is column 1 of ring 1, so u = 1/18 of the way round and v = 1/18 of the way from
    // the north pole (v = 0) to the south pole (v = 1).
    EXPECT_NEAR(shape.uvs[3].x, 1.0f / 18.0f, 1e-6f);
    EXPECT_NEAR(shape.uvs[3].y, 1.0f / 18.0f, 1e-6f);
}

TEST(SphereShape, SmallSegmentCountsStayValid) {
    struct Counts {
        std::uint32_t columns, segments;
    };
    // Two segments leave a single ring shared by both caps with no band between: 3 x 2 has 2 + 3 =
    // 5 vertices and 18 indices. Three segments are the smallest count with a band.
    for (Counts c : {Counts{1, 5}, Counts{2, 5}, Counts{3, 2}, Counts{8, 2}, Counts{5, 3}}) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.segments));
        expectClosedOutwardSphere(createSphereShape(c.columns, c.segments, 1.5f), c.columns, c.segments,
                                  1.5f);
    }
}

// With fewer than two segments there is no ring between the poles, and for 0 an unsigned segments
// - 1 would wrap to a huge count. All four arrays must be empty, so that no stray pole is left
// without triangles.
TEST(SphereShape, FewerThanTwoLatitudeSegmentsGiveAnEmptyShape) {
    for (std::uint32_t segments : {0u, 1u}) {
        ShapeData shape = createSphereShape(18, segments, 1.0f);
        EXPECT_TRUE(shape.positions.empty());
        EXPECT_TRUE(shape.indices.empty());
        EXPECT_TRUE(shape.normals.empty());
        EXPECT_TRUE(shape.uvs.empty());
    }
}

TEST(NormalMatrix, KeepsNormalsPerpendicularUnderNonUniformScale) {
    const glm::mat4 models[] = {
        glm::scale(glm::mat4(1.0f), glm::vec3(4.0f, 1.0f, 0.25f)),
        glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(3, -2, 7)), 0.7f, glm::vec3(0, 1, 0)) *
            glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 3.0f, 0.5f)),
        glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)),
    };
    // A slanted surface: two directions in it and its normal.
    const glm::vec3 along1 = glm::normalize(glm::vec3(1, 1, 0));
    const glm::vec3 along2 = glm::vec3(0, 0, 1);
    // Before scaling to unit length this is (1, -1, 0). Under the first model, which scales by (4,
    // 1, 0.25), the direction (1, 1, 0) becomes (4, 1, 0). The model itself would move the normal
    // to (4, -1, 0), with a dot product of 15; the inverse transpose gives (0.25, -1, 0), with 1 -
    // 1 = 0.
    const glm::vec3 normal = glm::normalize(glm::cross(along1, along2));
    for (const glm::mat4& model : models) {
        glm::mat3 normalMatrix = normalMatrixOf(model);
        glm::vec3 movedNormal = glm::normalize(normalMatrix * normal);
        // Directions in the surface move with the upper 3 x 3 part alone, since a translation does
        // not turn them; the third model, a pure translation, must leave the normal as it is.
        glm::vec3 moved1 = glm::mat3(model) * along1;
        glm::vec3 moved2 = glm::mat3(model) * along2;
        EXPECT_NEAR(glm::dot(movedNormal, glm::normalize(moved1)), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(movedNormal, glm::normalize(moved2)), 0.0f, 1e-5f);
        // Still on the same side as the transformed surface's own orientation.
        EXPECT_GT(glm::dot(movedNormal, glm::cross(moved1, moved2)), 0.0f);
    }
}

// Geometry on the real driver, drawn with the minimal test program into a small target.
class GeometryDrawing : public testing::Test {
protected:
    // The context is checked first because the lines after it create GL objects. Standard output
    // is captured around the shader's creation and thrown away, which keeps its messages out of
    // the test log. The viewport matches the 64 x 64 that litFraction reads.
    void SetUp() override {
        ASSERT_TRUE(context.ok());
        testing::internal::CaptureStdout();
        shader = Shader::create("tests/data/shaders/plain.vert", "tests/data/shaders/plain.frag");
        testing::internal::GetCapturedStdout();
        material = Material::create(shader, glm::vec3(0.0f, 1.0f, 0.0f), 1.0f);
        glViewport(0, 0, 64, 64);
    }

    // Fraction of window pixels whose green channel is lit.
    float litFraction() {
        // Four bytes per pixel, so the green channel sits at i + 1 in steps of 4. The material is
        // pure green and the tests clear to black, which leaves 200 as a wide margin between drawn
        // and empty.
        std::vector<std::uint8_t> pixels(64 * 64 * 4);
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int lit = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            lit += pixels[i + 1] > 200 ? 1 : 0;
        }
        return static_cast<float>(lit) / (64.0f * 64.0f);
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the shader and
    // material must still find a current context when they are released.
    GlContext context{64, 64};
    std::shared_ptr<Shader> shader;
    std::shared_ptr<Material> material;
};

TEST_F(GeometryDrawing, DrawSetsTheMatricesAndCoversWhatTheModelMatrixPlaces) {
    // The unit rectangle scaled to the right half of clip space: x 0..1, y -1..1.
    glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -1.0f, 0.0f)) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 1.0f));
    // The model scales first and then moves: corner (0, 0) lands on (0, -1), and (1, 1) goes
    // through (1, 2) to (1, 1). That is 32 of 64 columns, so a fraction of 0.5; the tolerance of
    // 0.02 is about 82 pixels, a little more than one column of 64.
    Geometry rectangle(model, createRectangleShape(1.0f, 1.0f), material);
    EXPECT_EQ(rectangle.getIndexCount(), 6u);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    rectangle.draw();
    EXPECT_NEAR(litFraction(), 0.5f, 0.02f);

    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), shader->id()); // the program stays current
    GLint boundArray = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
    EXPECT_EQ(boundArray, 0);

    // Uniform values are kept in the program, so they can be read after the draw. The nine floats
    // are stored column by column, which puts the diagonal at 0, 4 and 8.
    GLfloat normalMatrix[9] = {};
    glGetUniformfv(shader->id(), shader->getUniformLocation("normalMatrix"), normalMatrix);
    EXPECT_FLOAT_EQ(normalMatrix[4], 0.5f); // inverse transpose of a y scale of 2
    EXPECT_FLOAT_EQ(normalMatrix[0], 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GeometryDrawing, DestroyingOneGeometryDeletesOnlyItsOwnObjects) {
    ShapeData sphere = createSphereShape(12, 8, 0.5f);
    auto doomed = std::make_unique<Geometry>(glm::mat4(1.0f), sphere, material);
    Geometry survivor(glm::mat4(1.0f), createRectangleShape(1.0f, 1.0f), material);
    GLuint doomedArray = doomed->vertexArrayId();
    ASSERT_TRUE(glIsVertexArray(doomedArray));
    // Three attribute buffers and the index buffer. The bindings belong to the vertex array, so
    // the array has to be bound while they are asked for. The names are kept here because the
    // object that owned them is gone when they are checked again.
    GLint buffers[4] = {};
    glBindVertexArray(doomedArray);
    for (GLuint location = 0; location < 3; ++location) {
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffers[location]);
    }
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffers[3]);
    glBindVertexArray(0);
    for (GLint buffer : buffers) {
        ASSERT_TRUE(glIsBuffer(static_cast<GLuint>(buffer)));
    }

    doomed.reset();
    EXPECT_FALSE(glIsVertexArray(doomedArray));
    for (GLint buffer : buffers) {
        EXPECT_FALSE(glIsBuffer(static_cast<GLuint>(buffer)));
    }
    EXPECT_EQ(material.use_count(), 2); // this fixture and the survivor

    glClear(GL_COLOR_BUFFER_BIT);
    // The unit rectangle with an identity matrix covers x and y from 0 to 1, a quarter of the
    // target. More than 0.2 lit shows that the survivor's own buffers were left alone by the
    // other's destructor.
    survivor.draw();
    EXPECT_GT(litFraction(), 0.2f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A sphere of one segment is the empty shape from above. Geometry has to accept it, and drawing
// zero indices must leave the picture black and raise no GL error.
TEST_F(GeometryDrawing, AnEmptyShapeDrawsNothing) {
    Geometry nothing(glm::mat4(1.0f), createSphereShape(4, 1, 1.0f), material);
    EXPECT_EQ(nothing.getIndexCount(), 0u);
    glClear(GL_COLOR_BUFFER_BIT);
    nothing.draw();
    EXPECT_EQ(litFraction(), 0.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
