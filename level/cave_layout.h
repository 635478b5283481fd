#pragma once

#include "level/cave_field.h"

#include <glm/glm.hpp>

#include <vector>

// A torch is hung where a horizontal ray from a floor point meets the wall.
struct TorchSpot {
    glm::vec2 from{0.0f}; // x, z in the air
    float heading = 0.0f; // direction of the ray, degrees from +x towards +z
};

// Everything about the cave that is designed by hand; the rest follows from it.
struct CavePlan {
    CaveLayout layout;
    glm::vec2 start{0.0f, 0.0f};
    float startYaw = 0.0f;     // where the player looks at the start, degrees from +x towards +z
    glm::vec2 pedestal{0.0f};  // first key lies on this rock column
    glm::vec2 ledgeFrom{0.0f}; // second key lies on a ledge found from here...
    float ledgeHeading = 0.0f; // ...towards this wall
    float doorX = 0.0f;        // the door stands across the last passage at this x...
    float doorZ = 0.0f;        // ...centred here, facing -x
    float portalX = 0.0f;      // the bricked entrance stands across the first passage here, facing +x,
    float portalFloor = 0.0f;  // ...on this floor, centred on the start's z
    std::vector<TorchSpot> torches;
    std::vector<int> spikeChambers; // halls that get stalactites and stalagmites
    std::vector<glm::vec2> pillars; // where a stalactite and a stalagmite have grown together
};

CavePlan makeCavePlan();
