#include "level/route_proof.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

const int maxDressRounds = 3;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

namespace {} // namespace

// The voxels and the search: the route, or the reason there is none.
ProofResult searchLevelRoute(const RouteProblem& problem, const ProofSettings& settings) {
    const auto started = std::chrono::steady_clock::now();
    ProofResult result;
    auto clock = std::chrono::steady_clock::now();
    VoxelFloor grid;
    std::string error;
    const bool built = buildVoxelFloor(problem.positions, problem.indices, settings.grid, grid, error);
    result.timings.voxeliseMs = millisecondsSince(clock);
    if (!built) {
        result.reason = error;
        return result;
    }
    clock = std::chrono::steady_clock::now();
    // The capsule spawns a little above the floor; its feet come down onto the floor below.
    const glm::vec3 feet =
        problem.spawn - glm::vec3(0.0f, tuning::playerRadius + tuning::playerHalfHeight, 0.0f);
    const std::int32_t start = grid.findSpan(feet, 3.0f, 1.0f);
    RouteSearchResult search = searchRoute(grid, start, problem, settings.search, settings.twoThreads);
    result.timings.searchMs = millisecondsSince(clock);
    if (!search.found) {
        result.reason = search.reason;
        result.timings.wallMs = millisecondsSince(started);
        return result;
    }
    result.route = std::move(search.waypoints);
    result.routeLength = search.length;
    result.timings.wallMs = millisecondsSince(started);
    return result;
}

namespace {

// The found route walked on a run of the level's colliders at 1/60 s, its input again at 1/20 s, and
// the escape's time against the band: `result` proven, or the reason not.
void replayStages(RouteRun& run, const RouteProblem& problem, const ProofSettings& settings,
                  ProofResult& result) {
    const auto clock = std::chrono::steady_clock::now();
    ReplayResult replay = replayRoute(run, problem, result.route);
    bool coarseWon = true;
    if (replay.won && settings.checkCoarseStep) {
        // The same run restarted: the colliders are cooked once.
        const SessionState coarse =
            playTimeline(run, coarsenTimeline(replay.timeline, replayFramesPerDecision));
        coarseWon = coarse.gameState == GameState::Won && coarse.keyCount == 2;
    }
    result.timings.replayMs = millisecondsSince(clock);
    result.timeline = std::move(replay.timeline);
    result.routeSeconds = replay.seconds;
    if (!replay.won) {
        result.reason = replay.reason;
        return;
    }
    if (!coarseWon) {
        result.reason = "the replayed input does not escape at a frame step of 1/20 s";
        return;
    }
    if (replay.seconds < settings.minRouteSeconds || replay.seconds > settings.maxRouteSeconds) {
        char text[128];
        std::snprintf(text, sizeof text, "the escape takes %.1f s, outside %.0f to %.0f s", replay.seconds,
                      static_cast<double>(settings.minRouteSeconds),
                      static_cast<double>(settings.maxRouteSeconds));
        result.reason = text;
        return;
    }
    result.proven = true;
}

} // namespace

namespace {

// The voxels and the search, the level's colliders cooked into `run` beside them (on one thread
// after them, when there is a route to walk).
ProofResult searchAndCook(const RouteProblem& problem, const ProofSettings& settings,
                          std::unique_ptr<RouteRun>& run) {
    double cookMs = 0.0;
    const auto cook = [&] {
        const auto clock = std::chrono::steady_clock::now();
        run = std::make_unique<RouteRun>(problem);
        cookMs = millisecondsSince(clock);
    };
    ProofResult result;
    if (settings.twoThreads) {
        // Cooking the colliders takes about as long as the voxels and the search together.
        std::thread cooking(cook);
        result = searchLevelRoute(problem, settings);
        cooking.join();
    } else {
        result = searchLevelRoute(problem, settings);
        if (result.reason.empty()) {
            cook();
        }
    }
    result.timings.cookMs = cookMs;
    return result;
}

// What a dressing added to the level's solids: the triangles past each mesh's old end, and whole
// new meshes. `before` holds each mesh's triangle corners before it.
MeshData addedSolids(const LevelData& level, const std::vector<std::size_t>& before) {
    MeshData added;
    std::size_t at = 0;
    for (const SceneFile* file : {&level.cave, &level.entrance}) {
        for (const NamedMesh& named : file->meshes) {
            const std::size_t old = at < before.size() ? before[at] : 0;
            ++at;
            if (named.mesh.indices.size() <= old) {
                continue;
            }
            const auto base = static_cast<std::uint32_t>(added.positions.size());
            added.positions.insert(added.positions.end(), named.mesh.positions.begin(),
                                   named.mesh.positions.end());
            for (std::size_t i = old; i < named.mesh.indices.size(); ++i) {
                added.indices.push_back(base + named.mesh.indices[i]);
            }
        }
    }
    return added;
}

std::vector<std::size_t> solidCorners(const LevelData& level) {
    std::vector<std::size_t> corners;
    for (const SceneFile* file : {&level.cave, &level.entrance}) {
        for (const NamedMesh& named : file->meshes) {
            corners.push_back(named.mesh.indices.size());
        }
    }
    return corners;
}

} // namespace

ProofResult proveLevel(const RouteProblem& problem, const ProofSettings& settings) {
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<RouteRun> run;
    ProofResult result = searchAndCook(problem, settings, run);
    if (result.reason.empty()) {
        replayStages(*run, problem, settings, result);
    }
    result.timings.wallMs = millisecondsSince(started);
    return result;
}

ProvenCandidate
proveFirstCandidate(const std::function<bool(std::uint32_t attempt, RouteProblem& problem)>& build,
                    std::uint32_t maxAttempts, const ProofSettings& settings) {
    ProvenCandidate candidate;
    for (std::uint32_t attempt = 0; attempt < maxAttempts; ++attempt) {
        RouteProblem problem;
        candidate.attempt = attempt;
        if (!build(attempt, problem)) {
            candidate.rejected.push_back("attempt " + std::to_string(attempt) + ": no level was built");
            continue;
        }
        candidate.proof = proveLevel(problem, settings);
        candidate.proofMs += candidate.proof.timings.wallMs;
        if (candidate.proof.proven) {
            candidate.proven = true;
            return candidate;
        }
        candidate.rejected.push_back("attempt " + std::to_string(attempt) + ": " + candidate.proof.reason);
    }
    candidate.attempt = maxAttempts;
    return candidate;
}

ProvenLevel proveSeed(std::uint32_t seed, const LevelBuilder& build, std::uint32_t maxAttempts,
                      const ProofSettings& settings, const LevelDresser& dress) {
    ProvenLevel result;
    result.seed = seed;
    result.builtSeed = seed;
    for (std::uint32_t attempt = 0; attempt < maxAttempts; ++attempt) {
        const std::string name = "attempt " + std::to_string(attempt) + ": ";
        auto clock = std::chrono::steady_clock::now();
        LevelData candidate;
        const bool built = build(subSeed(seed, attempt), candidate);
        result.buildMs += millisecondsSince(clock);
        if (!built) {
            result.rejected.push_back(name + "no level was built");
            continue;
        }
        ProofResult proof;
        if (!dress) {
            proof = proveLevel(routeProblemFromLevel(candidate), settings);
            result.proofMs += proof.timings.wallMs;
            ++result.proofs;
        } else {
            // Searched while its colliders cook, dressed along the route found, then that route walked
            // on the same colliders with what the dressing added: only the dressed level is replayed,
            // as it is the one shown.
            const auto started = std::chrono::steady_clock::now();
            const RouteProblem problem = routeProblemFromLevel(candidate);
            std::unique_ptr<RouteRun> run;
            proof = searchAndCook(problem, settings, run);
            bool changed = false;
            double dressMs = 0.0; // counted with the building
            if (proof.reason.empty()) {
                const std::vector<std::size_t> before = solidCorners(candidate);
                clock = std::chrono::steady_clock::now();
                changed = dress(candidate, proof.route);
                dressMs = millisecondsSince(clock);
                result.buildMs += dressMs;
                const MeshData added = changed ? addedSolids(candidate, before) : MeshData{};
                if (run->addSolid(added.positions, added.indices)) {
                    replayStages(*run, problem, settings, proof);
                } else {
                    proof.reason = run->error();
                }
            }
            proof.timings.wallMs = millisecondsSince(started) - dressMs;
            result.proofMs += proof.timings.wallMs;
            ++result.proofs;
            // Should what was added stand in the way, the dressed level is proven afresh; its route
            // may then run a little differently and want a torch or two more, and is proven again.
            for (int round = 0; changed && !proof.proven && round < maxDressRounds; ++round) {
                proof = proveLevel(routeProblemFromLevel(candidate), settings);
                result.proofMs += proof.timings.wallMs;
                ++result.proofs;
                if (!proof.proven) {
                    proof.reason = "once dressed, " + proof.reason;
                    break;
                }
                clock = std::chrono::steady_clock::now();
                changed = dress(candidate, proof.route);
                result.buildMs += millisecondsSince(clock);
                if (changed) {
                    proof.proven = false; // the level changed since
                    proof.reason = "its lighting changed after every proof";
                }
            }
        }
        result.proof = std::move(proof);
        if (result.proof.proven) {
            // Only a proven level leaves here: a rejected candidate is never shown.
            result.proven = true;
            result.attempts = attempt + 1;
            result.builtSeed = subSeed(seed, attempt);
            result.level = std::move(candidate);
            return result;
        }
        result.rejected.push_back(name + result.proof.reason);
    }
    result.attempts = maxAttempts;
    return result;
}
