#pragma once

#include "level/cave_layout.h"

#include <cstdint>

// A ground plan drawn from a seed: halls on a jittered lattice inside the minimap's window, a winding
// way from the entrance in the west to the door hall in the east, the two keys' halls branching off
// it, dead-end grottoes and a loop or two. Floors step by half a metre, gently enough to walk.
CavePlan generateCavePlan(std::uint32_t seed);
