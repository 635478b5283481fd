#pragma once

#include "world/wayfinding.h"

#include <GL/glew.h>

#include <cstddef>

class Shader;
struct SessionState;
struct World;

// The walked floor as a one-channel texture the minimap's program dims the rest of the map with,
// uploaded only when the player has walked somewhere new.
class ExploredFloorTexture {
public:
    ExploredFloorTexture();
    ~ExploredFloorTexture();
    ExploredFloorTexture(const ExploredFloorTexture&) = delete;
    ExploredFloorTexture& operator=(const ExploredFloorTexture&) = delete;

    // Uploads the grid when it changed since the last call.
    void follow(const ExploredFloor& floor);
    void bind(unsigned unit) const;
    GLuint id() const { return texture; }

private:
    GLuint texture = 0;
    std::size_t uploadedCount = static_cast<std::size_t>(-1);
};

// The texture unit the minimap reads the walked floor from.
constexpr unsigned exploredFloorUnit = 2;

// The map's marks for this frame: the walked floor (or all of it lit when the cue is off), the door
// and each key not yet taken once seen. The program must be in use.
// `backdrop` darkens the whole rectangle to that opacity (0: the map's own transparency).
void setMinimapMarks(Shader& program, const World& world, const SessionState& session, float backdrop);
