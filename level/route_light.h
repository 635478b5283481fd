#pragma once

#include "level/route_problem.h"

#include <glm/glm.hpp>

#include <vector>

struct LevelData;

// A piece of a route, measured along it from its start.
struct DarkStretch {
    float length = 0.0f;
    float startsAt = 0.0f; // metres along the route
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
};

// Every piece of the route, along its straight pieces, on which every point lies farther than
// `litWithin` metres from every light, in walking order: where torches are missing.
std::vector<DarkStretch> darkStretches(const std::vector<RouteCorner>& route,
                                       const std::vector<glm::vec3>& lights, float litWithin);

// The longest of them; length 0 when the whole route is lit.
DarkStretch longestDarkStretch(const std::vector<RouteCorner>& route, const std::vector<glm::vec3>& lights,
                               float litWithin);

// Where every light of a generated level burns: the cave's and the entrance's.
std::vector<glm::vec3> lightPositions(const LevelData& level);
