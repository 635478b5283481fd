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

namespace {

// The voxels and the search: the route, or the reason there is none.
ProofResult searchStages(const RouteProblem& problem, const ProofSettings& settings) {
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
        return result;
    }
    result.route = std::move(search.waypoints);
    result.routeLength = search.length;
    return result;
}

} // namespace

ProofResult proveLevel(const RouteProblem& problem, const ProofSettings& settings) {
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<RouteRun> run;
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
        result = searchStages(problem, settings);
        cooking.join();
    } else {
        result = searchStages(problem, settings);
        if (result.reason.empty()) {
            cook();
        }
    }
    result.timings.cookMs = cookMs;
    if (!result.reason.empty()) {
        result.timings.wallMs = millisecondsSince(started);
        return result;
    }

    const auto clock = std::chrono::steady_clock::now();
    ReplayResult replay = replayRoute(*run, problem, result.route);
    bool coarseWon = true;
    if (replay.won && settings.checkCoarseStep) {
        // The same run restarted: the colliders are cooked once.
        const SessionState coarse =
            playTimeline(*run, coarsenTimeline(replay.timeline, replayFramesPerDecision));
        coarseWon = coarse.gameState == GameState::Won && coarse.keyCount == 2;
    }
    result.timings.replayMs = millisecondsSince(clock);
    result.timings.wallMs = millisecondsSince(started);
    result.timeline = std::move(replay.timeline);
    result.routeSeconds = replay.seconds;
    if (!replay.won) {
        result.reason = replay.reason;
        return result;
    }
    if (!coarseWon) {
        result.reason = "the replayed input does not escape at a frame step of 1/20 s";
        return result;
    }
    if (replay.seconds < settings.minRouteSeconds || replay.seconds > settings.maxRouteSeconds) {
        char text[128];
        std::snprintf(text, sizeof text, "the escape takes %.1f s, outside %.0f to %.0f s", replay.seconds,
                      static_cast<double>(settings.minRouteSeconds),
                      static_cast<double>(settings.maxRouteSeconds));
        result.reason = text;
        return result;
    }
    result.proven = true;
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
    const auto stop = [&] {
        result.cancelled = settings.cancel && settings.cancel->load(std::memory_order_relaxed);
        return result.cancelled;
    };
    for (std::uint32_t attempt = 0; attempt < maxAttempts; ++attempt) {
        const std::string name = "attempt " + std::to_string(attempt) + ": ";
        auto clock = std::chrono::steady_clock::now();
        LevelData candidate;
        const bool built = !stop() && build(subSeed(seed, attempt), candidate);
        result.buildMs += millisecondsSince(clock);
        if (stop()) {
            result.attempts = attempt;
            return result;
        }
        if (!built) {
            result.rejected.push_back(name + "no level was built");
            continue;
        }
        ProofResult proof = proveLevel(routeProblemFromLevel(candidate), settings);
        result.proofMs += proof.timings.wallMs;
        // What the dressing adds is solid, so the dressed level is proven again; its route may then
        // run a little differently and want a torch or two more.
        for (int round = 0; proof.proven && dress && round < maxDressRounds; ++round) {
            clock = std::chrono::steady_clock::now();
            const bool changed = dress(candidate, proof.route);
            result.buildMs += millisecondsSince(clock);
            if (!changed) {
                break;
            }
            if (stop()) {
                result.attempts = attempt;
                return result;
            }
            proof = proveLevel(routeProblemFromLevel(candidate), settings);
            result.proofMs += proof.timings.wallMs;
            if (!proof.proven) {
                proof.reason = "once dressed, " + proof.reason;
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
