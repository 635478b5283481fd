/*
 * Feeds the minimap's program with a texture of the walked floor and uniforms for the door and
 * both keys. Each frame the grid is uploaded if its count changed, then the texture is bound, then
 * the uniforms are set. The upload must come before the bind, because it leaves the active unit
 * without a 2D texture.
 */
#include "render/minimap.h"

#include "framework/shader.h"
#include "world/findable.h"
#include "world/session.h"
#include "world/world.h"

ExploredFloorTexture::ExploredFloorTexture() {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Null data only reserves storage; the texels are undefined until the first follow().
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, ExploredFloor::cellsPerSide, ExploredFloor::cellsPerSide, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    // Filtered, so the lit floor has soft edges rather than stairs of cells.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

ExploredFloorTexture::~ExploredFloorTexture() {
    glDeleteTextures(1, &texture);
}

void ExploredFloorTexture::follow(const ExploredFloor& floor) {
    // The stored count starts at the largest size_t, so the first call uploads even an unwalked
    // floor.
    if (floor.exploredCount() == uploadedCount) {
        return;
    }
    uploadedCount = floor.exploredCount();
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, ExploredFloor::cellsPerSide, ExploredFloor::cellsPerSide, GL_RED,
                    GL_UNSIGNED_BYTE, floor.cells());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ExploredFloorTexture::bind(unsigned unit) const {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void setMinimapMarks(Shader& program, const World& world, const SessionState& session, float backdrop) {
    const bool marks = world.cues.mapMarks;
    program.setUniform("backdrop", backdrop);
    program.setUniform("exploredFloor", static_cast<int>(exploredFloorUnit));
    program.setUniform("dimUnexplored", marks ? 1 : 0);
    const std::array<glm::vec3, 3> places = landmarkPositions(world);
    // Same order as places and landmarks.seen, which share the index below: door, key 1, key 2.
    const bool present[3] = {world.cave.hasDoor, world.cave.hasKey1 && !session.key1Collected,
                             world.cave.hasKey2 && !session.key2Collected};
    static const char* const names[3] = {"landmarks[0]", "landmarks[1]", "landmarks[2]"};
    for (std::size_t i = 0; i < 3; ++i) {
        const bool shown = marks && present[i] && world.wayfinding.landmarks.seen[i];
        // Hidden marks are sent too, since a uniform keeps its value: a key just taken would
        // otherwise stay on the map. A shown door at x 4, z 7 becomes (4, 7, 1).
        program.setUniform(names[i], glm::vec3(places[i].x, places[i].z, shown ? 1.0f : 0.0f));
    }
}
