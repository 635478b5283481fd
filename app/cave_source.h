#pragma once

#include "level/route_proof.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <optional>
#include <string>

// The cave a run plays. Seed 0 is the shipped cave, read from its files by the level loader; any
// other seed is generated in memory and proven winnable first (a candidate that fails moves on to
// its next sub-seed), on a thread of its own while the window opens.
class CaveSource {
public:
    CaveSource() = default;
    ~CaveSource();
    CaveSource(const CaveSource&) = delete;
    CaveSource& operator=(const CaveSource&) = delete;

    // Begins building the cave of `seed`; nothing to build for the shipped cave.
    void start(std::uint32_t seed);
    std::uint32_t seed() const { return chosenSeed; }
    bool generated() const { return chosenSeed != shippedCaveSeed; }
    // True once a generated cave is built and proven (at once for the shipped cave).
    bool ready() const;
    // The proven cave; waits for it when it is not ready yet. Only for a generated seed.
    const ProvenLevel& level();
    // The proven cave's colliders, for the one world that plays it (empty once taken).
    CookedColliders& colliders();
    // The cave is no longer wanted: its build stops at its next stage and proves nothing
    // (level().cancelled).
    void cancel() { cancelled.store(true); }

private:
    std::atomic<bool> cancelled{false};
    std::uint32_t chosenSeed = shippedCaveSeed;
    std::future<ProvenLevel> pending;
    std::optional<ProvenLevel> built;
};

// Generates the cave of `seed` and proves it, trying its sub-seeds until one passes, unless `cancel`
// is set meanwhile.
ProvenLevel proveGeneratedCave(std::uint32_t seed, const std::atomic<bool>* cancel = nullptr);

// Writes the proven escape of the cave of `seed` to `path` as a demo file (the shipped cave's escape
// from its files, facing `shippedYaw`). One line says what was written, or why nothing was.
bool writeProvenDemo(std::uint32_t seed, const std::string& path, float shippedYaw, std::string& line);

// "seed 1234: built from 1234 at attempt 1 in 412 ms, proven in 160 ms, escape 83.4 s" and one line per
// candidate the proof refused.
std::string provenCaveReport(const ProvenLevel& proven);
