/*
 * Builds a generated cave on a thread of its own and hands over the proven result; it also writes
 * a cave's proven escape as a demo. start launches the build, ready polls it without blocking, and
 * level collects it into `built`, where colliders finds its part. The shipped cave uses no thread,
 * so ready is true at once and level has nothing to collect. writeProvenDemo needs no CaveSource
 * and does its proof in the calling thread.
 */
#include "app/cave_source.h"

#include "app/game.h"
#include "app/level_loader.h"
#include "app/route_demo.h"
#include "framework/user_folders.h"
#include "level/cave_build.h"
#include "world/model.h"
#include "world/printable_text.h"

#include <chrono>
#include <cstdio>

CaveSource::~CaveSource() {
    // A cave still being built when the game ends is waited for: its thread reads nothing of ours.
    if (pending.valid()) {
        // The build holds a pointer to `cancelled`, so that member must outlive it. Nothing is
        // cancelled here: unless cancel was called before, this waits for the full build.
        pending.wait();
    }
}

void CaveSource::start(std::uint32_t seed) {
    chosenSeed = seed;
    built.reset();
    cancelled.store(false);
    if (generated()) {
        // launch::async forces a real thread; a deferred task would never report ready to the
        // zero-second poll in ready().
        pending = std::async(std::launch::async,
                             [seed, flag = &cancelled] { return proveGeneratedCave(seed, flag); });
    }
}

bool CaveSource::ready() const {
    // `built` is tested before the future because get() in level() leaves `pending` invalid.
    return !generated() || built ||
           (pending.valid() && pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

const ProvenLevel& CaveSource::level() {
    // A future gives its result only once, so the first call moves it into `built` and later calls
    // return that.
    if (!built) {
        built = pending.get();
    }
    return *built;
}

CookedColliders& CaveSource::colliders() {
    // Called for its effect: it waits if need be and fills `built`.
    level();
    return built->colliders;
}

ProvenLevel proveGeneratedCave(std::uint32_t seed, const std::atomic<bool>* cancel) {
    ProofSettings settings;
    settings.cancel = cancel;
    return proveGeneratedSeed(seed, settings);
}

std::string provenCaveReport(const ProvenLevel& proven) {
    char line[256];
    // Tested first, so that an abandoned build is not reported as a seed without a provable cave.
    if (proven.cancelled) {
        std::snprintf(line, sizeof line, "Cave of seed %u: abandoned for a newer choice after %.0f ms.",
                      proven.seed, proven.buildMs + proven.proofMs);
    } else if (proven.proven) {
        std::snprintf(line, sizeof line,
                      "Cave of seed %u: built from %u after %u candidate(s) in %.0f ms, proven in %.0f ms, "
                      "escape %.1f s.",
                      proven.seed, proven.builtSeed, proven.attempts, proven.buildMs, proven.proofMs,
                      proven.proof.routeSeconds);
    } else {
        std::snprintf(line, sizeof line, "Cave of seed %u: no candidate of %u could be proven.", proven.seed,
                      proven.attempts);
    }
    std::string report = line;
    for (const std::string& rejected : proven.rejected) {
        report += "\n  refused " + rejected;
    }
    return report;
}

bool writeProvenDemo(std::uint32_t seed, const std::string& path, float shippedYaw, std::string& line) {
    ProofResult proof;
    std::string title;
    if (seed == shippedCaveSeed) {
        // The cave and the entrance are solid; the character only dresses the scene.
        const std::vector<std::string> files = levelFilePaths();
        Model cave, entrance;
        std::string error;
        if (!cave.load(files[0], error) || !entrance.load(files[2], error)) {
            line = "ERROR: Could not read the shipped cave to prove its escape: " + printableText(error);
            return false;
        }
        proof = proveLevel(routeProblemFromModels({&cave, &entrance}, cave, tuning::playerSpawn, shippedYaw));
        title = "Tobolt Pellix: the proven escape of the shipped cave.";
    } else {
        ProvenLevel proven = proveGeneratedCave(seed);
        if (!proven.proven) {
            line = "ERROR: No winnable cave could be made from seed " + std::to_string(seed) + ".";
            return false;
        }
        proof = std::move(proven.proof);
        title = "Tobolt Pellix: the proven escape of the cave of seed " + std::to_string(seed) + ".";
    }
    // For the shipped cave this is the first look at the proof's outcome.
    if (!proof.proven) {
        line = "ERROR: The escape of seed " + std::to_string(seed) + " could not be proven: " + proof.reason;
        return false;
    }
    if (writeFileWhole(path, routeDemoText(proof.timeline, title, seed)) != 0) {
        line = "ERROR: Could not write the demo '" + printableText(path) + "'.";
        return false;
    }
    // Only the short tail goes through the fixed buffer; the path is joined as a string, so a long
    // one is not cut.
    char summary[160];
    std::snprintf(summary, sizeof summary, "' (seed %u, the escape takes %.1f s).", seed, proof.routeSeconds);
    line = "The proven escape was written to '" + printableText(path) + summary;
    return true;
}
