#pragma once

#include "level/level_data.h"
#include "level/route_problem.h"
#include "level/route_replay.h"
#include "level/route_search.h"
#include "level/voxel_floor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ProofSettings {
    // The two key orders searched at once, and the replay's colliders cooked beside the voxels.
    bool twoThreads = true;
    VoxelFloorSettings grid;
    RouteSearchSettings search;
    // The proven escape's game time must lie in this band: long enough to be a cave worth exploring,
    // short enough to leave a newcomer room to look around in the 180 s.
    float minRouteSeconds = 60.0f;
    float maxRouteSeconds = 110.0f;
    // The replay's input must also win played at a frame step of 1/20 s (a demo at --fixed_dt 0.05).
    bool checkCoarseStep = true;
};

// Milliseconds of processor each stage took.
struct ProofTimings {
    double voxeliseMs = 0.0;
    double searchMs = 0.0;
    double cookMs = 0.0;   // the replay's colliders, beside the voxels and the search with two threads
    double replayMs = 0.0; // both replays, when the coarse step is checked
    double wallMs = 0.0;   // the whole proof, start to end
};

struct ProofResult {
    bool proven = false;
    std::string reason; // why not: "no path from the start to key 1", "replay stuck at ..."
    std::vector<RouteCorner> route;
    float routeLength = 0.0f;  // metres
    RouteTimeline timeline;    // the replayed input, the certificate
    double routeSeconds = 0.0; // game seconds from the start to the open door
    ProofTimings timings;
};

// The proof's first stages alone: the voxels and the search. Not a proof (`proven` stays false): the
// route, or the reason there is none.
ProofResult searchLevelRoute(const RouteProblem& problem, const ProofSettings& settings = {});

// A level is proven when its floor holds a way start -> key -> key -> door and that way, walked
// through the game's own step, wins with both keys inside the time band.
ProofResult proveLevel(const RouteProblem& problem, const ProofSettings& settings = {});

struct ProvenCandidate {
    bool proven = false;
    std::uint32_t attempt = 0; // the attempt that passed, or the number made when none did
    ProofResult proof;
    std::vector<std::string> rejected; // "attempt N: reason" for each candidate that failed
    double proofMs = 0.0;              // every attempt's proof, start to end
};

// Builds candidates one after another (attempt 0, 1, ...) until one is proven, at most
// `maxAttempts` of them; `build` fills the problem for an attempt and returns false when it cannot
// make one. The first proven attempt is returned, so the same builder always gives the same answer.
ProvenCandidate
proveFirstCandidate(const std::function<bool(std::uint32_t attempt, RouteProblem& problem)>& build,
                    std::uint32_t maxAttempts, const ProofSettings& settings = {});

// Processor time of one stage of the generator, in seconds.
struct StageTime {
    std::string name;
    double seconds = 0.0;
};

// A cave for a seed the player chose: the first of its sub-seeds (subSeed(seed, 0), (seed, 1), ...)
// whose level is proven. `build` makes the level of a sub-seed (false: it could not).
struct ProvenLevel {
    bool proven = false;
    std::uint32_t seed = 0;      // the seed asked for
    std::uint32_t builtSeed = 0; // the sub-seed the level was built from
    std::uint32_t attempts = 0;  // levels built and proven or rejected
    LevelData level;
    ProofResult proof;
    std::vector<std::string> rejected;
    double buildMs = 0.0;               // all the attempts' building together
    double proofMs = 0.0;               // and all their proofs
    int proofs = 0;                     // searches and proofs run, every attempt and dressing round
    std::vector<StageTime> buildStages; // the generator's stages of the proven attempt, when known
};

using LevelBuilder = std::function<bool(std::uint32_t subSeed, LevelData& level)>;

// Dresses a level for the route its search found (torches along the way); true when it changed the
// level, which it may only add solids to (triangles at the end of a mesh, or new meshes). The route
// is then walked on the dressed level; should the additions stand in its way, the dressed level is
// proven afresh and dressed along its new route, so the certificate is of the level as shown.
using LevelDresser = std::function<bool(LevelData& level, const std::vector<RouteCorner>& route)>;

ProvenLevel proveSeed(std::uint32_t seed, const LevelBuilder& build, std::uint32_t maxAttempts = 8,
                      const ProofSettings& settings = {}, const LevelDresser& dress = {});
