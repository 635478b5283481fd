/*
 * Checks a particle emitter's CPU-side simulation and the streaming of its particles into GL
 * buffers. The simulation tests build an emitter of 300 particles, call update with a chosen time
 * step and read the result back through getParticles(), often against a copy taken before the
 * step. Birth values are random, so they are checked by range, or exactly by reseeding std::rand
 * and replaying the draws. The GL test updates two emitters, draws them together, then reads both
 * buffers back and compares them with the particle lists bit by bit.
 */
#include "framework/shader.h"
#include "render/flames.h"
#include "support/gl_context.h"
#include "world/particles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Compared for exact equality at birth, so the divisions by 255 have to give the same floats as
// the emitter's own colour. Alpha starts at 1 because fading is the ratio of life to maxLife.
const glm::vec4 flameColor(1.0f, 193.0f / 255.0f, 16.0f / 255.0f, 1.0f);

// Measures a cube, not a sphere, because each axis gets its own random offset. A particle in a
// corner may be about 0.17 from the centre while no axis exceeds 0.1.
bool within(const glm::vec3& p, const glm::vec3& centre, float reach) {
    const glm::vec3 d = glm::abs(p - centre);
    return d.x <= reach && d.y <= reach && d.z <= reach;
}

// Exact comparison on purpose: a step of zero length may not even cause rounding.
bool sameParticle(const Particle& a, const Particle& b) {
    return a.position == b.position && a.velocity == b.velocity && a.color == b.color && a.life == b.life &&
           a.maxLife == b.maxLife;
}

// A freshly born particle, as far as the outside can tell.
void expectNewborn(const Particle& p, const glm::vec3& origin, std::size_t i) {
    EXPECT_TRUE(within(p.position, origin, 0.1f + 1e-4f)) << "particle " << i; // 0.1 plus rounding
    // The horizontal speed is (r % 100 - 50) / 300, so the range is lopsided: the remainder stops
    // at 99, which makes 49 the largest numerator.
    EXPECT_GE(p.velocity.x, -50.0f / 300.0f) << i;
    EXPECT_LE(p.velocity.x, 49.0f / 300.0f) << i;
    EXPECT_GE(p.velocity.z, -50.0f / 300.0f) << i;
    EXPECT_LE(p.velocity.z, 49.0f / 300.0f) << i;
    // Upward speed is (r % 50) / 100 + 1, giving 1.00 to 1.49, so every newborn rises.
    EXPECT_GE(p.velocity.y, 1.0f) << i;
    EXPECT_LE(p.velocity.y, 1.49f + 1e-6f) << i;
    // Life is (r % 100) / 100 + 0.2, giving 0.20 to 1.19 seconds. The time steps in the tests
    // below are picked around these two limits.
    EXPECT_GE(p.life, 0.2f - 1e-6f) << i;
    EXPECT_LE(p.life, 1.19f + 1e-6f) << i;
    EXPECT_EQ(p.life, p.maxLife) << i;
    EXPECT_EQ(p.color, flameColor) << i;
}

// The simulation needs no GL; drawing the flames does.
class Particles : public ::testing::Test {};
class Flames : public GlSuite {};

TEST_F(Particles, EveryParticleIsBornAroundTheOrigin) {
    const glm::vec3 origin(3.0f, -2.0f, 7.0f);
    ParticleEmitter emitter(origin, false);
    EXPECT_FALSE(emitter.followsArmLight);
    EXPECT_EQ(emitter.getParticles().size(), 300u);
    for (std::size_t i = 0; i < 300; ++i) {
        expectNewborn(emitter.getParticles()[i], origin, i);
    }
    EXPECT_TRUE(ParticleEmitter(origin, true).followsArmLight);
}

TEST_F(Particles, ZeroTimeChangesNothing) {
    ParticleEmitter emitter({0.0f, 0.0f, 0.0f}, false);
    emitter.update(0.3f); // some particles part-way through their lives, some reborn
    // Plain auto makes a copy of the list, so the second update cannot change what it is compared
    // with.
    const auto before = emitter.getParticles();
    emitter.update(0.0f);
    for (std::size_t i = 0; i < 300; ++i) {
        EXPECT_TRUE(sameParticle(emitter.getParticles()[i], before[i])) << "particle " << i;
    }
}

TEST_F(Particles, LongStepRebirthsEveryParticleAtFullAlphaAroundTheCurrentOrigin) {
    ParticleEmitter emitter({0.0f, 0.0f, 0.0f}, false);
    const glm::vec3 moved(10.0f, 5.0f, -3.0f);
    // The origin moves before the step, so births during that step have to use the new place and
    // not the one given to the constructor.
    emitter.setOrigin(moved);
    emitter.update(2.0f); // longer than any life
    for (std::size_t i = 0; i < 300; ++i) {
        expectNewborn(emitter.getParticles()[i], moved, i);
    }
}

TEST_F(Particles, LivingParticlesStayWhereTheyAreWhenTheOriginMoves) {
    ParticleEmitter emitter({0.0f, 0.0f, 0.0f}, true);
    const auto before = emitter.getParticles();
    emitter.setOrigin({50.0f, 0.0f, 0.0f});
    const float dt = 0.1f; // shorter than the shortest life
    emitter.update(dt);
    for (std::size_t i = 0; i < 300; ++i) {
        const Particle& p = emitter.getParticles()[i];
        // Exact equality holds because the expected value is the same float expression as the move
        // itself. It also shows that velocity is constant, with no gravity or drag.
        EXPECT_EQ(p.position, before[i].position + before[i].velocity * dt) << "particle " << i;
        EXPECT_EQ(p.life, before[i].life - dt) << i;
    }
}

TEST_F(Particles, ParticleWhoseLifeEndsExactlyIsReborn) {
    ParticleEmitter emitter({0.0f, 0.0f, 0.0f}, false);
    const auto before = emitter.getParticles();
    // Stepping by particle 0's own life brings it to exactly zero, the boundary between fading and
    // rebirth. Others with an equal or shorter life are reborn in the same step.
    const float life = before[0].life;
    emitter.update(life);
    for (std::size_t i = 0; i < 300; ++i) {
        const Particle& p = emitter.getParticles()[i];
        if (before[i].life <= life) {
            EXPECT_EQ(p.color.a, 1.0f) << "particle " << i << " is reborn";
            EXPECT_EQ(p.life, p.maxLife) << i;
        } else {
            // All particles were fresh before the step, so the ratio starts at 1. A life of 1.0
            // after a step of 0.25 leaves an alpha of 0.75.
            EXPECT_EQ(p.color.a, (before[i].life - life) / before[i].maxLife) << "particle " << i << " fades";
        }
    }
}

TEST_F(Particles, AlphaStaysWithinZeroAndOne) {
    ParticleEmitter emitter({0.0f, 0.0f, 0.0f}, false);
    // The mix covers a zero step, one longer than the longest life (1.3) and a negative one. The
    // negative step matters for the upper bound, since adding to life could lift it above maxLife
    // and alpha above 1.
    const float steps[] = {0.016f, 0.25f, 0.0f, 0.5f, 1.3f, 0.001f, -0.5f, 0.2f};
    for (int round = 0; round < 20; ++round) {
        for (float dt : steps) {
            emitter.update(dt);
            for (const Particle& p : emitter.getParticles()) {
                ASSERT_GE(p.color.a, 0.0f) << "dt " << dt;
                ASSERT_LE(p.color.a, 1.0f) << "dt " << dt;
                ASSERT_GT(p.life, 0.0f) << "no particle stays dead";
            }
        }
    }
}

TEST_F(Particles, BirthDrawsSevenNumbersInItsFixedOrder) {
    const glm::vec3 origin(1.0f, 2.0f, 3.0f);
    ParticleEmitter emitter(origin, false);
    // Seeding comes after construction because the constructor draws numbers for its own births;
    // the replay below has to start at the first draw of the update.
    std::srand(4242);
    emitter.update(2.0f); // every particle is reborn, in list order

    std::srand(4242);
    // Reduces to 0..32767 whatever RAND_MAX is, so the division by 32767 below spans exactly 0 to
    // 1.
    auto draw = [] { return std::rand() % 32768; };
    for (std::size_t i = 0; i < 300; ++i) {
        // A braced list is evaluated from left to right, so r[0] is certainly the first draw.
        // Function arguments would give no such guarantee.
        const int r[7] = {draw(), draw(), draw(), draw(), draw(), draw(), draw()};
        const Particle& p = emitter.getParticles()[i];
        // Maps 0 to -0.1 and 32767 to +0.1.
        const auto offset = [](int value) {
            return (static_cast<float>(value) / 32767.0f * 2.0f - 1.0f) * 0.1f;
        };
        // The draws fill the vector backwards: the first is z, the second y, the third x. Velocity
        // does the same with draws 3 to 5. For example r[5] = 249 gives x = (49 - 50) / 300, and
        // r[4] = 75 gives y = 1.25.
        ASSERT_EQ(p.position, origin + glm::vec3(offset(r[2]), offset(r[1]), offset(r[0]))) << i;
        ASSERT_EQ(p.velocity, glm::vec3((r[5] % 100 - 50) / 300.0f, (r[4] % 50) / 100.0f + 1.0f,
                                        (r[3] % 100 - 50) / 300.0f))
            << i;
        ASSERT_EQ(p.life, (r[6] % 100) / 100.0f + 0.2f) << i;
    }
}

TEST_F(Flames, StreamIntoBuffersMadeOnceEachFlameAtItsOwnOffset) {
    Shader program("assets/shaders/particles.vert", "assets/shaders/particles.frag");
    std::vector<ParticleEmitter> emitters;
    emitters.emplace_back(glm::vec3(0.0f), false);
    emitters.emplace_back(glm::vec3(5.0f, 1.0f, 0.0f), true);
    FlameRenderer flames(program, emitters.size());
    // Attribute queries answer for the bound vertex array, so it has to be bound first.
    glBindVertexArray(flames.vertexArrayId());
    GLint positionBuffer = 0, colorBuffer = 0, divisor = 0;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &positionBuffer);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &colorBuffer);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
    glBindVertexArray(0);
    // A divisor of 1 advances the colour once per instance, so one particle's whole quad shares
    // it.
    EXPECT_EQ(divisor, 1);
    EXPECT_EQ(static_cast<GLuint>(positionBuffer), flames.positionBufferId());
    EXPECT_EQ(static_cast<GLuint>(colorBuffer), flames.colorBufferId());

    for (int frame = 0; frame < 2; ++frame) {
        for (ParticleEmitter& emitter : emitters) {
            // Changes the particles between frames, so data left over from the first draw would
            // not match in the second.
            emitter.update(0.3f);
        }
        flames.draw(emitters);
        struct Expected {
            GLint buffer;
            GLint bytes;
            std::size_t offset; // of the particle's first float
            std::size_t components;
        };
        // Sizes in bytes for two flames: 300 particles times 3 floats times 4 bytes is 3600, and
        // with 4 colour components 4800.
        const Expected buffers[] = {
            {positionBuffer, 2 * 3600, offsetof(Particle, position), 3},
            {colorBuffer, 2 * 4800, offsetof(Particle, color), 4},
        };
        for (const Expected& e : buffers) {
            glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(e.buffer));
            GLint bytes = 0, usage = 0;
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
            glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
            EXPECT_EQ(bytes, e.bytes);
            EXPECT_EQ(usage, GL_STREAM_DRAW);
            std::vector<float> uploaded(static_cast<std::size_t>(bytes) / sizeof(float));
            glGetBufferSubData(GL_ARRAY_BUFFER, 0, bytes, uploaded.data());
            // The flames one after another, each particle in its own order.
            for (std::size_t f = 0; f < emitters.size(); ++f) {
                const auto& particles = emitters[f].getParticles();
                for (std::size_t i = 0; i < 300; ++i) {
                    // Particle interleaves its fields while each buffer is tightly packed, so the
                    // source is found by byte offset. On the buffer side, particle 2 of flame 1
                    // starts at float (300 + 2) * 3 = 906 for positions.
                    const float* expected = reinterpret_cast<const float*>(
                        reinterpret_cast<const char*>(&particles[i]) + e.offset);
                    ASSERT_EQ(std::memcmp(&uploaded[(f * 300 + i) * e.components], expected,
                                          e.components * sizeof(float)),
                              0)
                        << "frame " << frame << ", flame " << f << ", particle " << i;
                }
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        // boundArray starts at -1, so a query that wrote nothing could not pass for the expected
        // 0.
        GLint source = 0, destination = 0, boundArray = -1;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        glGetIntegerv(GL_BLEND_DST_RGB, &destination);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &boundArray);
        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(boundArray, 0);
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites, GL_TRUE) << "what follows writes depth again";
    }
    // GL keeps an error until it is asked for, so this one call covers the whole test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Drawing leaves blending on, as checked above, so the test switches it off itself.
    glDisable(GL_BLEND);
}

} // namespace
