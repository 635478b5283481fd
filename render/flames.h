#pragma once

#include "world/particles.h"

#include <GL/glew.h>
#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

class Shader;

// Draws every flame of the world as instanced tiny squares: the particles of all emitters are
// streamed into buffers sized once for the level's flames.
class FlameRenderer {
public:
    // `program` is the particles program; it must outlive the renderer.
    FlameRenderer(Shader& program, std::size_t emitterCapacity);
    ~FlameRenderer();

    FlameRenderer(const FlameRenderer&) = delete;
    FlameRenderer& operator=(const FlameRenderer&) = delete;

    // Emitters beyond the capacity are not drawn. Leaves blending on (source alpha) for what follows.
    void draw(const std::vector<ParticleEmitter>& emitters);

    GLuint vertexArrayId() const { return vertexArray; }
    GLuint positionBufferId() const { return positionBuffer; }
    GLuint colorBufferId() const { return colorBuffer; }

private:
    Shader& program;
    std::size_t capacity;
    GLuint vertexArray = 0;
    GLuint quadBuffer = 0;
    GLuint positionBuffer = 0;
    GLuint colorBuffer = 0;
    // Staging for the per-frame upload, sized once so drawing never allocates.
    std::vector<glm::vec3> gatheredPositions;
    std::vector<glm::vec4> gatheredColors;
    static_assert(sizeof(glm::vec3) == 3 * sizeof(float) && sizeof(glm::vec4) == 4 * sizeof(float),
                  "the instance buffers are tightly packed floats");
};
