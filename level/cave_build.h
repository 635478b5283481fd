#pragma once

#include "level/level_data.h"
#include "level/route_proof.h"

#include <cstdint>
#include <string>
#include <vector>

// The seed every committed file comes from: the shipped cave's rock, textures and sounds.
const std::uint32_t caveSeed = 20240611U;

// The seed of the rock's noise, the stalactites and the props for a level seed.
std::uint32_t caveNoiseSeed(std::uint32_t levelSeed);
// The window of the game's minimap, which every generated plan stays inside.
MapWindow shippedMapWindow();
// The ground plan of a level seed: the hand-drawn one for the shipped cave, else a generated one.
CavePlan planForSeed(std::uint32_t levelSeed);

struct GenerateOptions {
    bool verbose = false;                    // print what was built and any warnings
    std::vector<StageTime>* times = nullptr; // when given, gets each stage's time in order
    // Normals and openness from the field itself instead of the sampled grid: a few hundred
    // milliseconds slower; the shipped cave's files were written this way.
    bool fieldNormals = false;
    // The rock sampled on this thread and another, which then measures the floor and draws the map:
    // the same bytes.
    bool twoThreads = true;
    // The minimap; proveGeneratedSeed draws it beside the proof instead.
    bool drawMap = true;
    // Every point of the rock's grid from the field, not coarse to fine: slower, the same surface
    // (only values a metre or more from it differ), for comparing the two.
    bool sampleEveryPoint = false;
};

// The whole level of a seed, in memory. The shipped cave (seed 0) always takes the field's normals,
// so it stays the committed files' bytes.
LevelData generateLevel(std::uint32_t seed, const GenerateOptions& options = {});

// The minimap of a seed's cave alone, without the rock and the route: the pixels generateLevel gives.
Image generateLevelMap(std::uint32_t seed);

// Along a proven route no point lies farther than this from a light.
const float routeLitWithin = 8.0f;

// Torches on the walls beside every dark stretch of a route through a generated level; true when
// any were hung. The shipped cave is never touched. With two threads, the same torches; the helper's
// processor time is added to `helperSeconds` when given.
bool lightProvenRoute(LevelData& level, const std::vector<RouteCorner>& route, bool twoThreads = false,
                      double* helperSeconds = nullptr);

// The proven cave of a seed: its first sub-seed whose generated level is proven, lit along the way
// the proof found and proven again as lit; its route is the proven one. `options.times`, when given,
// gets every attempt's stages; the proven attempt's are in `buildStages` either way.
ProvenLevel proveGeneratedSeed(std::uint32_t seed, const ProofSettings& settings = {},
                               const GenerateOptions& options = {});

// What the cave of a seed cost, for --benchmark: a line per generator stage of the proven attempt,
// the proofs, the sub-seeds tried and the escape's time.
std::string describeCaveStages(const ProvenLevel& proven);
