// What proving a cave costs: each stage's milliseconds for the shipped cave (repeated) and for a run
// of consecutive seeds built by the generator, with the sub-seeds tried and the escape's time.
//   cave_proof_benchmark [--repeats N] [--seeds FIRST COUNT] [--one_thread]
#include "level/cave_build.h"
#include "level/route_light.h"
#include "level/route_proof.h"
#include "support/shipped_cave.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Takes its own copy because it sorts. An even count averages the two middle values: 4, 1, 3, 2
// sorts to 1, 2, 3, 4 and gives 2.5. An empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// A named series with one value per run or per seed. main fills most columns by their index, so
// their order matters.
struct Column {
    const char* name;
    std::vector<double> values;
};

void printSummary(const std::vector<Column>& columns) {
    for (const Column& column : columns) {
        // minmax_element returns the end of an empty range, which must not be dereferenced; a
        // column that got no values is left out.
        if (column.values.empty()) {
            continue;
        }
        const auto [low, high] = std::minmax_element(column.values.begin(), column.values.end());
        std::printf("  %-14s median %8.1f   min %8.1f   max %8.1f\n", column.name, median(column.values),
                    *low, *high);
    }
}

// Accepts the text only if the number reaches its end: "12x" stops at the x, and an empty string
// never moves past its start. The value is overwritten even on failure, which does no harm here
// because main then prints the usage and leaves.
bool parseCount(const char* text, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    return end && *end == '\0' && end != text;
}

} // namespace

int main(int argc, char** argv) {
    // Without options the shipped cave is proven five times and no seeds are built.
    unsigned long repeats = 5, firstSeed = 1, seedCount = 0;
    ProofSettings settings;
    for (int i = 1; i < argc; ++i) {
        // An option with a missing or malformed value matches none of the branches and ends in the
        // usage message with status 2. Status 1 is kept for a cave that was not proven.
        if (!std::strcmp(argv[i], "--repeats") && i + 1 < argc && parseCount(argv[i + 1], repeats)) {
            ++i;
        } else if (!std::strcmp(argv[i], "--seeds") && i + 2 < argc && parseCount(argv[i + 1], firstSeed) &&
                   parseCount(argv[i + 2], seedCount)) {
            i += 2;
        } else if (!std::strcmp(argv[i], "--one_thread")) {
            settings.twoThreads = false;
        } else {
            std::fprintf(stderr, "usage: %s [--repeats N] [--seeds FIRST COUNT] [--one_thread]\n", argv[0]);
            return 2;
        }
    }

    std::vector<Column> shipped{
        {"voxelise ms", {}}, {"search ms", {}}, {"colliders ms", {}}, {"replay ms", {}}, {"proof ms", {}}};
    std::printf("shipped cave, %lu runs:\n", repeats);
    for (unsigned long run = 0; run < repeats; ++run) {
        const ProofResult proof = proveLevel(shippedCave().problem, settings);
        // One failed proof ends the program before any summary is printed.
        if (!proof.proven) {
            std::printf("  not proven: %s\n", proof.reason.c_str());
            return 1;
        }
        // The indexes follow the order of the names above; cookMs is the time shown as colliders.
        shipped[0].values.push_back(proof.timings.voxeliseMs);
        shipped[1].values.push_back(proof.timings.searchMs);
        shipped[2].values.push_back(proof.timings.cookMs);
        shipped[3].values.push_back(proof.timings.replayMs);
        shipped[4].values.push_back(proof.timings.wallMs);
        if (run == 0) {
            std::printf("  route %.1f m, escape %.2f s, %zu corners\n",
                        static_cast<double>(proof.routeLength), proof.routeSeconds, proof.route.size());
        }
    }
    printSummary(shipped);

    if (seedCount == 0) {
        return 0;
    }
    // Columns 0 to 10 and 16 are filled by index further down. Columns 11 to 15 and 17 are filled
    // by matching their name against a stage's name plus " ms", so renaming one leaves it empty
    // and out of the summary.
    std::vector<Column> seeds{{"build ms", {}},     {"voxelise ms", {}},  {"search ms", {}},
                              {"colliders ms", {}}, {"replay ms", {}},    {"proof ms", {}},
                              {"whole ms", {}},     {"attempts", {}},     {"escape s", {}},
                              {"dark 8 m", {}},     {"processor ms", {}}, {"field ms", {}},
                              {"surface ms", {}},   {"map ms", {}},       {"props ms", {}},
                              {"torches ms", {}},   {"proofs", {}},       {"lighting ms", {}}};
    int unproven = 0;
    std::printf(
        "\nseed  attempts  built-from  build ms  voxelise  search  collide  replay  proof ms  whole ms  "
        "escape s  route m  dark>8m\n");
    for (unsigned long seed = firstSeed; seed < firstSeed + seedCount; ++seed) {
        std::vector<StageTime> stages;
        GenerateOptions options;
        options.times = &stages;
        options.twoThreads = settings.twoThreads;
        // clock() counts the processor time of the whole process, so with two threads working it
        // can exceed the time on the wall.
        const std::clock_t processorBefore = std::clock();
        const ProvenLevel proven = proveGeneratedSeed(static_cast<std::uint32_t>(seed), settings, options);
        const double processorMs =
            1000.0 * static_cast<double>(std::clock() - processorBefore) / CLOCKS_PER_SEC;
        // Every attempt's generator stages, summed by name, in processor milliseconds.
        std::string stageLine;
        // A vector of pairs keeps the stages in the order they first appear, which a map sorted by
        // name would not.
        std::vector<std::pair<std::string, double>> byName;
        for (const StageTime& stage : stages) {
            auto found = std::find_if(byName.begin(), byName.end(),
                                      [&](const auto& entry) { return entry.first == stage.name; });
            if (found == byName.end()) {
                byName.emplace_back(stage.name, 0.0);
                // emplace_back may move the storage, so the iterator is taken afresh.
                found = byName.end() - 1;
            }
            found->second += 1000.0 * stage.seconds;
        }
        for (const auto& [name, ms] : byName) {
            char part[48];
            // A stage name too long for the buffer is cut off, not written past its end.
            std::snprintf(part, sizeof part, " %s %.0f", name.c_str(), ms);
            stageLine += part;
        }
        const ProofResult& proof = proven.proof;
        // An unproven seed has no escape route to measure, so it shows 0.
        const float dark =
            proven.proven ? longestDarkStretch(proof.route, lightPositions(proven.level), 8.0f).length : 0.0f;
        const double wholeMs = proven.buildMs + proven.proofMs;
        // How far the first leg of the proven way turns from where the player starts looking.
        double firstTurn = 0.0;
        if (proven.proven && proof.route.size() > 1) {
            const glm::vec3 leg = proof.route[1].floor - proof.route[0].floor;
            // Radians to degrees. atan2(z, x) is 0 along +x and 90 along +z.
            const double legYaw = std::atan2(leg.z, leg.x) * 57.29578;
            // remainder folds the difference into -180 to 180, so directions on either side of the
            // seam compare correctly: 170 against -170 is 340, which becomes -20 and so 20
            // degrees.
            firstTurn = std::fabs(std::remainder(legYaw - proven.level.spawnYaw, 360.0));
        }
        std::printf(
            "%4lu  %8u  %10u  %8.1f  %8.1f  %6.1f  %7.1f  %6.1f  %8.1f  %8.1f  %8.2f  %7.1f  %7.1f%s%s\n",
            seed, proven.attempts, proven.builtSeed, proven.buildMs, proof.timings.voxeliseMs,
            proof.timings.searchMs, proof.timings.cookMs, proof.timings.replayMs, proof.timings.wallMs,
            wholeMs, proof.routeSeconds, static_cast<double>(proof.routeLength), static_cast<double>(dark),
            proven.proven ? "" : "  NOT PROVEN: ", proven.proven ? "" : proof.reason.c_str());
        std::printf("      stages ms:%s; processor %.0f ms in all; %d proofs; first leg %.0f deg off the "
                    "facing %.0f\n",
                    stageLine.c_str(), processorMs, proven.proofs, firstTurn,
                    static_cast<double>(proven.level.spawnYaw));
        for (const std::string& rejected : proven.rejected) {
            std::printf("      rejected %s\n", rejected.c_str());
        }
        // A seed without a proof has had its line printed but stays out of every column, so the
        // summary covers proven seeds only.
        if (!proven.proven) {
            ++unproven;
            continue;
        }
        // buildMs covers all attempts, so it is divided to give the cost of one.
        seeds[0].values.push_back(proven.buildMs / proven.attempts);
        seeds[1].values.push_back(proof.timings.voxeliseMs);
        seeds[2].values.push_back(proof.timings.searchMs);
        seeds[3].values.push_back(proof.timings.cookMs);
        seeds[4].values.push_back(proof.timings.replayMs);
        seeds[5].values.push_back(proof.timings.wallMs);
        seeds[6].values.push_back(wholeMs);
        seeds[7].values.push_back(proven.attempts);
        seeds[8].values.push_back(proof.routeSeconds);
        seeds[9].values.push_back(dark);
        seeds[10].values.push_back(processorMs);
        seeds[16].values.push_back(proven.proofs);
        for (const StageTime& stage : proven.buildStages) {
            if (stage.name == "lighting") {
                // Lighting is taken from the proven attempt alone, while the loop below divides
                // every stage by the number of attempts. Multiplying first cancels that: 0.2 s
                // with 3 attempts is stored as 600 and comes out as 200 ms.
                byName.emplace_back(stage.name, 1000.0 * stage.seconds * proven.attempts);
            }
        }
        for (const auto& [name, ms] : byName) {
            // A stage without a column of its own still appears in the seed's printed line but is
            // dropped from the summary.
            for (std::size_t column = 11; column < seeds.size(); ++column) {
                if (name + " ms" == seeds[column].name) {
                    seeds[column].values.push_back(ms / proven.attempts);
                }
            }
        }
    }
    std::printf("\n%lu seeds from %lu, %d not proven (stages of the proven attempt; build ms per attempt; "
                "whole: every attempt built and proven):\n",
                seedCount, firstSeed, unproven);
    printSummary(seeds);
    // Success needs every seed proven, so a script can rely on the exit status.
    return unproven == 0 ? 0 : 1;
}
