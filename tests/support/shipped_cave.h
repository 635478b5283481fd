#pragma once

#include "level/route_problem.h"

// The shipped cave as the proof sees it: the cave and the entrance solid, the game's spawn, looking
// along +x. Loaded once per test executable; importing the Collada files is the slow part.
const RouteProblem& shippedCaveProblem();
