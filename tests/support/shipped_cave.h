#pragma once

#include "level/route_problem.h"

#include <glm/glm.hpp>

#include <vector>

// The shipped cave as the proof sees it: the cave and the entrance solid, the game's spawn, looking
// along +x, and where its lights burn. Loaded once per test executable; importing the Collada files
// is the slow part.
struct ShippedCave {
    RouteProblem problem;
    std::vector<glm::vec3> lights; // every light of the cave and the entrance
};
const ShippedCave& shippedCave();
