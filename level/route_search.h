#pragma once

#include "level/route_problem.h"
#include "level/voxel_floor.h"

#include <string>
#include <vector>

struct RouteSearchSettings {
    // The eye must come this close to a key or the door (the game allows tuning::interactionRadius).
    float reach = 4.5f;
};

struct RouteSearchResult {
    bool found = false;
    std::string reason; // why not, when not found
    // Start, the turns of the way and the three stops, in walking order; straight pieces between
    // them stay on walkable floor.
    std::vector<RouteCorner> waypoints;
    float length = 0.0f;
    bool key2First = false;
};

// The shortest staged walk over the grid from `startSpan`: to the nearest floor where the eye
// reaches the first key, from there to the second, then to the door, in both key orders; the
// shorter one wins (key 1 first on a tie). `twoThreads`: the two orders at once.
RouteSearchResult searchRoute(const VoxelFloor& grid, std::int32_t startSpan, const RouteProblem& problem,
                              const RouteSearchSettings& settings, bool twoThreads);
