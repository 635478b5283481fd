#pragma once

#include "level/mesh_builder.h"

#include <glm/glm.hpp>

// Hand-built objects of the level, each in its own coordinates (+Y up).

// A golden key lying flat, its shaft along +X, its centroid at the origin. Two designs: 1 and 2.
// About 1.25 long; it reaches keyScale * 0.031 below its centroid.
MeshData makeKey(int design);
const float keyScale = 1.4f;

// A carved stone pedestal standing on y = 0 with its flat top at pedestalHeight.
MeshData makePedestal();
const float pedestalHeight = 1.2f;

// The door leaf with its iron fittings: 2.8 wide, 4.8 high, bottom at y = 0, facing +Z.
MeshData makeDoor();
// The timber frame around the door, a glow behind its gaps and a wall of rough stone blocks that
// closes the passage around it (wall plane z = 0, facing +Z).
MeshData makeDoorWall(std::uint32_t seed);

// A torch in an iron bracket on a wall that lies in the plane z = 0 and faces +Z.
MeshData makeTorchBracket();
// Where the torch's flame (and light) sits in the bracket's coordinates.
glm::vec3 torchFlameOffset();

// The player's arm with its lantern in arm coordinates; the lantern's flame sits at armLampPoint().
MeshData makeArm();
glm::vec3 armLampPoint();

// The bricked entrance: a wall with an arched opening, filled with rubble. Wall face z = 0 facing
// +Z, floor at y = 0, centred on x = 0. Texture coordinates tile the brick picture every brickTile metres.
MeshData makePortal(std::uint32_t seed);
const float brickTile = 1.6f;
// The wall's extent: it reaches into the rock all round.
const float portalHalfWidth = 8.0f;
const float portalTop = 12.0f;
// Where the two torches beside the arch hang, in the portal's coordinates (walls face +Z).
glm::vec3 portalTorchSpot(int side);
