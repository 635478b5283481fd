#pragma once

#include "world/tuning.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

class Model;
struct LevelData;

// What the proof needs to know of a level: every triangle the player collides with, in world space,
// where the escape begins and what it must reach.
struct RouteProblem {
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;    // three per triangle
    glm::vec3 spawn = tuning::playerSpawn; // the capsule's centre when the escape begins
    float spawnYaw = 0.0f;                 // degrees; 0 looks along +x, 90 along +z
    // The centres the game's reach tests measure from.
    glm::vec3 key1{0.0f};
    glm::vec3 key2{0.0f};
    glm::vec3 door{0.0f};
};

// The problem of a generated level: its collision mesh, spawn and facing, keys and door.
RouteProblem routeProblemFromLevel(const LevelData& level);

// The problem of a level loaded as models (the shipped cave): every mesh of each is solid, as the
// game makes them, and the door and keys are the cave's.
RouteProblem routeProblemFromModels(const std::vector<const Model*>& solids, const Model& cave,
                                    const glm::vec3& spawn, float spawnYaw);

// A point of a route, on the floor; the stops are where the eye is within reach of their object.
enum class RouteStop : std::uint8_t { Start, Walk, Key1, Key2, Door };

struct RouteCorner {
    RouteStop kind = RouteStop::Walk;
    glm::vec3 floor{0.0f};

    bool operator==(const RouteCorner& other) const { return kind == other.kind && floor == other.floor; }
};

// Metres along the route's straight pieces.
float routeLength(const std::vector<RouteCorner>& route);

// Lifts every corner within `radius` metres (across the floor plan) of `centre` by `height`, the
// object there too: a hall raised out of reach, for tests that show such a level is refused.
void raiseAround(RouteProblem& problem, const glm::vec3& centre, float radius, float height);
// The same on a generated level: every mesh, light, key and door there (its spawn too).
void raiseAround(LevelData& level, const glm::vec3& centre, float radius, float height);
