#pragma once

#include "render/level_chunks.h"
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

    // Streams the particles of every flame into the buffers, once a frame before they are drawn.
    // Emitters beyond the capacity are left out. With a view, a flame whose puffs all lie outside
    // it is neither uploaded nor drawn: the picture stays the same to the bit.
    void stream(const std::vector<ParticleEmitter>& emitters, const Frustum* view = nullptr);
    // Draws the streamed flames that the player carries (or those that stay where they were lit).
    // Puffs glow over what is already drawn: premultiplied blending, depth tested but not written,
    // so they go after the surfaces they burn in front of. Leaves blending on (source alpha) and
    // depth writes on for what follows.
    void drawStreamed(const std::vector<ParticleEmitter>& emitters, bool carried);
    // Both in one: every flame.
    void draw(const std::vector<ParticleEmitter>& emitters);

    // Flames the last stream found in view (all of them without a view).
    std::size_t flamesInView() const { return inViewCount; }

    GLuint vertexArrayId() const { return vertexArray; }
    GLuint positionBufferId() const { return positionBuffer; }
    GLuint colorBufferId() const { return colorBuffer; }

private:
    Shader& program;
    std::size_t capacity;
    std::size_t streamed = 0; // emitters in the buffers
    GLuint vertexArray = 0;
    GLuint quadBuffer = 0;
    GLuint positionBuffer = 0;
    GLuint colorBuffer = 0;
    // Staging for the per-frame upload, sized once so drawing never allocates.
    std::vector<glm::vec3> gatheredPositions;
    std::vector<glm::vec4> gatheredColors;
    std::vector<unsigned char> inView; // per flame, from the last stream
    std::size_t inViewCount = 0;
    static_assert(sizeof(glm::vec3) == 3 * sizeof(float) && sizeof(glm::vec4) == 4 * sizeof(float),
                  "the instance buffers are tightly packed floats");
};
