#pragma once

#include "level/cave_field.h"
#include "level/level_data.h"
#include "level/mesh_builder.h"
#include "level/route_problem.h"

#include <glm/glm.hpp>

#include <vector>

// Torches: warm orange HDR light reaching well past the next torch; the lamp beyond the door is
// brighter and a little whiter, daylight-warm, so the way out glows.
const glm::vec3 torchColour(3.0f, 1.65f, 0.62f);
const float torchReach = 18.0f;
const glm::vec3 lampColour(3.6f, 2.3f, 1.1f);
const float lampReach = 12.0f;
// Along the way at eye height no point is darker than a torch at about half its reach.
const float wantedBrightness = 0.25f;

// How bright a light looks from a point, as the lighting shaders see it: the colour's luminance
// times a smooth window on the reach and a soft inverse square.
float luminance(const glm::vec3& colour);
float lightFalloff(float distance, float reach);
// How bright the brightest light of the level is at a point.
float brightestLight(const LevelData& level, const glm::vec3& eye);

// A frame on a wall at a point, facing out along the wall's horizontal normal (+Z out, +Y up).
glm::mat4 placeOnWall(const glm::vec3& point, const glm::vec3& airNormal);
glm::vec3 transformPoint(const glm::mat4& m, const glm::vec3& p);

// Hangs the plan's torches, then more wherever the level's route would be too dark at eye height:
// a bracket each into `brackets`, a light each ("Torch_1"..) into the cave.
void hangTorches(LevelData& level, const CaveField& field, MeshData& brackets, bool verbose);

// Hangs a torch on a wall beside `route` wherever a stretch of it lies farther than `litWithin`
// metres from every light: brackets into the cave's "Torches", lights "Torch_N" after the others.
// Returns how many were hung; the same torches on one thread or two (the second thread's processor
// time added to `helperSeconds` when given).
int lightDarkStretches(LevelData& level, const CaveField& field, const std::vector<RouteCorner>& route,
                       float litWithin, bool twoThreads = false, double* helperSeconds = nullptr);
