/*
 * Times the generation of a run of levels and prints a table with one row per seed and a closing
 * row of medians. Each level fills a fresh list of stage times, which is printed and also gathered
 * by stage name for the medians. The first seed fixes the columns for the whole table.
 */
#include "level_times.h"

#include "level/cave_build.h"
#include "level/route.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Takes a copy, so sorting leaves the caller's list in its order. An even count averages the
// middle two: 1, 2, 3, 10 gives 2.5. An empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

} // namespace

int printLevelTimes(std::uint32_t first, std::uint32_t count) {
    std::vector<std::string> names;
    std::map<std::string, std::vector<double>> perStage;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t seed = first + i;
        std::vector<StageTime> times;
        GenerateOptions options;
        options.times = &times;
        const LevelData level = generateLevel(seed, options);
        if (names.empty()) {
            std::printf("%10s", "seed");
            for (const StageTime& stage : times) {
                names.push_back(stage.name);
                std::printf(" %9s", stage.name.c_str());
            }
            std::printf(" %9s %8s %8s %9s %7s\n", "total ms", "route m", "walk s", "rock tris", "torches");
        }
        double total = 0.0;
        std::printf("%10u", seed);
        // The shipped cave has stages of its own (its floor and route): the columns are the first
        // seed's, a stage this seed lacks shown as "-".
        for (const std::string& name : names) {
            const auto stage =
                std::find_if(times.begin(), times.end(), [&](const StageTime& t) { return t.name == name; });
            if (stage == times.end()) {
                std::printf(" %9s", "-");
                continue;
            }
            std::printf(" %9.1f", stage->seconds * 1000.0);
            // Only seeds that had the stage add a value, so a "-" does not pull the median down.
            perStage[name].push_back(stage->seconds * 1000.0);
        }
        // Sums every stage of this seed, even one that has no column.
        for (const StageTime& stage : times)
            total += stage.seconds;
        perStage["total"].push_back(total * 1000.0);
        // The cave needs at least one mesh and one light here; one light is left out of the torch
        // count.
        std::printf(" %9.1f %8.1f %8.1f %9zu %7zu%s\n", total * 1000.0,
                    static_cast<double>(level.routeLength),
                    static_cast<double>(level.routeLength / player::walkSpeed),
                    level.cave.meshes.front().mesh.triangleCount(), level.cave.lights.size() - 1,
                    level.routeComplete() ? "" : "  (no way to the door)");
        // Shows each row as soon as its seed is done, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    std::printf("%10s", "median");
    for (const std::string& name : names)
        std::printf(" %9.1f", median(perStage[name]));
    std::printf(" %9.1f  (processor ms of one thread)\n", median(perStage["total"]));
    return 0;
}
