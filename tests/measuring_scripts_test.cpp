// The measuring scripts against stand-in games with known figures. scripts/frame_speed.sh: the runs
// interleaved, the player's folders outside both trees, medians (not means) and their ratio, the
// passes' medians, and a base without the processor-time line compared by its wall figures, said so.
// scripts/picture_distance.sh: the RMSE on the 0-255 scale between pictures of known colours.

#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What every stand-in game reads first: its tree and the files its options name.
const std::string standInStart = R"SH(#!/bin/bash
tree="$(cd "$(dirname "$0")/../.." && pwd)"
while [ $# -gt 0 ]; do
    case "$1" in
    --init_window) window="$2" ;;
    --init_renderer) renderer="$2" ;;
    --demo) demo="$2" ;;
    --stills) stills="$2" ;;
    esac
    shift
done
)SH";

// A stand-in for build/bin/pellix: logs what it was asked (tree, window width, target_fps, the demo's
// game seconds, its settings folder) and prints the benchmark lines of its tree's `cpu` and `wall`
// files, the Nth figure on its Nth run at a size; no `cpu` figures, no processor-time line.
const std::string standInGame = standInStart + R"SH(
width="$(awk '$1 == "width" { print $3 }' "$window")"
fps="$(awk '$1 == "target_fps" { print $3 }' "$renderer")"
seconds="$(awk '$1 == "wait" { s += $2 } END { print s }' "$demo")"
name="$(cat "$tree/name")"
echo "$name $width $fps $seconds $XDG_CONFIG_HOME" >>"$STAND_IN_LOG"
run="$(grep -c "^$name $width " "$STAND_IN_LOG")"
read -r -a cpu <"$tree/cpu"
read -r -a wall <"$tree/wall"
[ -n "${wall[run - 1]:-}" ] || exit 1
echo "Benchmark: quality fast, render scale 0.40 (512 x 288)"
echo "Benchmark: 33 playing frames, mean 1.00 ms, median ${wall[run - 1]} ms, p95 1.00 ms, worst 1.00 ms"
echo "Benchmark: passes, each finished on its own (3 sample frames): scene ${wall[run - 1]} ms, blur 1.00 ms; the passes take 2.00 times the bloom passes alone"
if [ ${#cpu[@]} -gt 0 ]; then
    echo "Benchmark: processor time (every thread of the game, the renderer's included) ${cpu[run - 1]} ms per playing frame over 36 frames"
fi
exit 1
)SH";

// A stand-in that saves the four stills as plain pictures of the colour its tree's `colours` file
// gives the quality asked for ("full 808080 ..."); a quality without a colour saves nothing.
const std::string standInStills = standInStart + R"SH(
quality="$(awk '$1 == "quality" { print $3 }' "$renderer")"
colour="$(awk -v q="$quality" '{ for (i = 1; i < NF; i += 2) if ($i == q) print $(i + 1) }' "$tree/colours")"
[ -n "$colour" ] || exit 1
ffmpeg -loglevel error -f lavfi -i "color=c=0x$colour:s=16x8,format=rgb24" -frames:v 1 "$stills/escape_1_start.png"
for moment in escape_2_key1 escape_3_key2 escape_4_door; do
    cp "$stills/escape_1_start.png" "$stills/$moment.png"
done
echo "Headless pictures: quality $quality, render scale 0.40 (512 x 288)."
)SH";

// A tree whose build/bin/pellix is `game`, with the files it reads.
struct StandIn {
    TempTree tree;
    StandIn(const std::string& game, std::initializer_list<std::pair<const char*, std::string>> files) {
        for (const auto& [name, content] : files) {
            tree.write(name, content + "\n");
        }
        const std::string path = tree.write("build/bin/pellix", game);
        std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    }
    StandIn(const std::string& name, const std::string& cpu, const std::string& wall)
        : StandIn(standInGame, {{"name", name}, {"cpu", cpu}, {"wall", wall}}) {}
};

ProcessResult frameSpeed(const StandIn& base, const StandIn& current, const std::string& log) {
    const std::string script = std::string(PELLIX_SOURCE_DIR) + "/scripts/frame_speed.sh";
    // A display named, so the script starts no virtual screen for games that draw nothing.
    return runProcess(
        {"/bin/bash", script, "--sizes", "1280x720 800x450@30", base.tree.root(), current.tree.root()},
        base.tree.root(), std::chrono::seconds(60), {"DISPLAY=:99", "STAND_IN_LOG=" + log});
}

std::string lineStartingWith(const std::string& text, const std::string& start) {
    for (const auto& line : splitLines(text)) {
        if (line.rfind(start, 0) == 0) {
            return line;
        }
    }
    return "";
}

TEST(FrameSpeedScript, InterleavesTheBuildsAndComparesMediansOfProcessorTime) {
    // Each build's median is its middle run, far from its mean: 110 and 50 ms, 220 and 100 ms wall.
    const StandIn base("base", "100 300 110", "200 600 220");
    const StandIn current("now", "50 40 1000", "100 80 2000");
    const TempTree logs;
    const ProcessResult result = frameSpeed(base, current, logs.path("runs"));
    ASSERT_TRUE(result.exited) << result.output << result.errors;
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;

    for (const char* size : {"1280x720 ", "800x450@30 "}) {
        const std::string row = lineStartingWith(result.output, size);
        ASSERT_FALSE(row.empty()) << result.output;
        for (const char* figure :
             {"0.40/0.40", "110.0 ms", "50.0 ms", " 0.45 ", "220.0 ms (4.5)", "100.0 ms (10.0)"}) {
            EXPECT_NE(row.find(figure), std::string::npos) << figure << " in\n" << row;
        }
    }
    EXPECT_EQ(result.output.find("wall medians"), std::string::npos) << "no fallback note:\n"
                                                                     << result.output;
    // Below the table, each pass's median per build and size.
    EXPECT_NE(result.output.find("  800x450@30     base  scene 220.0, blur 1.0\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("  800x450@30     now   scene 100.0, blur 1.0\n"), std::string::npos)
        << result.output;

    // base, now, base, now, the sizes in turn, three rounds; all on the escape's first 9 s.
    std::vector<std::string> order;
    for (const auto& line : splitLines(readWholeFile(logs.path("runs")))) {
        char name[16] = {}, settings[512] = {};
        int width = 0, fps = 0;
        double seconds = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%15s %d %d %lf %511s", name, &width, &fps, &seconds, settings),
                  5)
            << line;
        order.push_back(std::string(name) + " " + std::to_string(width) + " " + std::to_string(fps));
        EXPECT_DOUBLE_EQ(seconds, 9.0) << line;
        // The player's folders are the script's own, gone after it.
        for (const StandIn* tree : {&base, &current}) {
            EXPECT_NE(std::string(settings).rfind(tree->tree.root(), 0), 0u) << line;
        }
        EXPECT_FALSE(std::filesystem::exists(settings)) << line;
    }
    const std::vector<std::string> round = {"base 1280 0", "now 1280 0", "base 800 30", "now 800 30"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        expected.insert(expected.end(), round.begin(), round.end());
    }
    EXPECT_EQ(order, expected);
}

TEST(FrameSpeedScript, ABaseWithoutProcessorTimeIsComparedByWallTimeAndAFailedRunStops) {
    const StandIn base("base", "", "200 600 220");
    const StandIn current("now", "50 40 1000", "100 80 2000");
    const TempTree logs;
    const ProcessResult result = frameSpeed(base, current, logs.path("runs"));
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::string row = lineStartingWith(result.output, "1280x720 ");
    EXPECT_NE(row.find(" 0.45* "), std::string::npos) << row;
    EXPECT_NE(result.output.find("* a build printed no processor time"), std::string::npos) << result.output;

    // A game that prints no figures (here: none for its second run) ends the script with its output.
    const StandIn broken("broken", "50", "100");
    const ProcessResult failed = frameSpeed(base, broken, logs.path("broken_runs"));
    EXPECT_EQ(failed.exitStatus, 1) << failed.output << failed.errors;
    EXPECT_NE(failed.errors.find("The run of " + broken.tree.root() + " at"), std::string::npos)
        << failed.errors;
}

TEST(PictureDistanceScript, PrintsTheRmseOfEachMomentOnThe0To255Scale) {
    std::string missing;
    if (!commandsInstalled({"cc", "ffmpeg"}, missing)) {
        GTEST_SKIP() << missing << " is not installed";
    }
    // Red 20 apart, green and blue equal: an RMSE over the three of sqrt(400 / 3) = 11.55 (a mean
    // difference would say 6.67); all three 10 apart: 10.00.
    const StandIn current(standInStills, {{"colours", "full 808080 fast 948080 auto 808080"}});
    const StandIn base(standInStills, {{"colours", "full 808080 fast 8a8a8a"}});
    const std::string script = std::string(PELLIX_SOURCE_DIR) + "/scripts/picture_distance.sh";
    const ProcessResult result =
        runProcess({"/bin/bash", script, "--base", base.tree.root(), current.tree.root()},
                   current.tree.root(), std::chrono::seconds(120), {"DISPLAY=:99"});
    ASSERT_EQ(result.exitStatus, 0) << result.output << result.errors;
    const std::string header = lineStartingWith(result.output, "RMSE (0-255)");
    EXPECT_EQ(header,
              "RMSE (0-255)    | fast against full | auto against full | base fast against base full | "
              "full against base full")
        << result.output;
    for (const char* moment : {"escape_1_start", "escape_2_key1", "escape_3_key2", "escape_4_door"}) {
        const std::string row = lineStartingWith(result.output, moment);
        EXPECT_EQ(row.substr(15), " |             11.55 |              0.00 |                       10.00 |"
                                  "                   0.00")
            << result.output;
    }

    // A run that saves no pictures ends the script, saying which.
    const StandIn broken(standInStills, {{"colours", "full 808080"}});
    const ProcessResult failed = runProcess({"/bin/bash", script, "--qualities", "fast", broken.tree.root()},
                                            broken.tree.root(), std::chrono::seconds(120), {"DISPLAY=:99"});
    EXPECT_EQ(failed.exitStatus, 1) << failed.output << failed.errors;
    EXPECT_NE(failed.errors.find("The fast run of " + broken.tree.root() + " did not save its four pictures"),
              std::string::npos)
        << failed.errors;
}

} // namespace
