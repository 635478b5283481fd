// Every cave is proven winnable before a player sees it: its floor is voxelised, a way through both
// keys to the door is searched, and that way is walked through the game's own step and physics.
#include "app/input_script.h"
#include "app/route_demo.h"
#include "level/route_light.h"
#include "level/route_proof.h"
#include "support/shipped_cave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

void printProof(const char* what, const ProofResult& proof) {
    std::printf(
        "%s: voxelise %.1f ms, search %.1f ms, colliders %.1f ms beside them, replay %.1f ms, whole %.1f ms; "
        "route %.1f m, %.2f s, %zu corners%s%s\n",
        what, proof.timings.voxeliseMs, proof.timings.searchMs, proof.timings.cookMs, proof.timings.replayMs,
        proof.timings.wallMs, static_cast<double>(proof.routeLength), proof.routeSeconds, proof.route.size(),
        proof.proven ? "" : "; ", proof.reason.c_str());
}

// The shipped cave's proof, made once for the cases that only read it.
const ProofResult& shippedProof() {
    static const ProofResult proof = proveLevel(shippedCave().problem);
    return proof;
}

TEST(RouteProof, ShippedCaveIsProvenAndItsInputWinsAtBothSteps) {
    const ProofResult& proof = shippedProof();
    printProof("shipped cave", proof);
    ASSERT_TRUE(proof.proven) << proof.reason;
    EXPECT_GE(proof.routeSeconds, 60.0);
    EXPECT_LE(proof.routeSeconds, 110.0);
    ASSERT_GE(proof.route.size(), 4u);
    EXPECT_EQ(proof.route.front().kind, RouteStop::Start);
    EXPECT_EQ(proof.route.back().kind, RouteStop::Door);
    // The recorded input alone, with no steering left, escapes with both keys at either frame step.
    for (const int factor : {1, replayFramesPerDecision}) {
        SCOPED_TRACE(factor);
        const SessionState end = playTimeline(shippedCave().problem, coarsenTimeline(proof.timeline, factor));
        EXPECT_EQ(end.gameState, GameState::Won);
        EXPECT_EQ(end.keyCount, 2);
        EXPECT_LE(end.elapsedTime, static_cast<float>(proof.routeSeconds) + 0.1f);
    }
}

TEST(RouteProof, TheSameCaveGivesTheSameRouteAndInputTwice) {
    ProofSettings oneThread;
    oneThread.twoThreads = false;
    const ProofResult again = proveLevel(shippedCave().problem, oneThread);
    const ProofResult& first = shippedProof();
    ASSERT_TRUE(again.proven) << again.reason;
    EXPECT_TRUE(again.route == first.route);
    EXPECT_TRUE(again.timeline.steps == first.timeline.steps);
    EXPECT_EQ(again.routeSeconds, first.routeSeconds);
}

// A cave that cannot be won, or only outside the time band, is refused with the reason.
TEST(RouteProof, CavesThatCannotBeEscapedAreRefusedWithTheReason) {
    const RouteProblem& shipped = shippedCave().problem;
    struct Case {
        const char* name;
        std::function<void(RouteProblem&, ProofSettings&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        // A jump rises about 3.3 m: a door hall 6 m up is out of reach.
        {"door hall raised 6 m", [](RouteProblem& p, ProofSettings&) { raiseAround(p, p.door, 12.0f, 6.0f); },
         "to the door"},
        {"key 1 lifted into the rock", [](RouteProblem& p, ProofSettings&) { p.key1.y += 40.0f; },
         "to key 1"},
        {"start over nothing",
         [](RouteProblem& p, ProofSettings&) { p.spawn = glm::vec3(0.0f, 500.0f, 900.0f); },
         "no walkable floor under the start"},
        {"no triangles", [](RouteProblem& p, ProofSettings&) { p.indices.clear(); }, "no triangles"},
        {"a corner out of range",
         [](RouteProblem& p, ProofSettings&) {
             p.indices[5] = static_cast<std::uint32_t>(p.positions.size());
         },
         "out of range"},
        {"a corner a kilometre away", [](RouteProblem& p, ProofSettings&) { p.positions[0].x += 1000.0f; },
         "too large to voxelise"},
        {"a corner that is not a number", [](RouteProblem& p, ProofSettings&) { p.positions[1].y = NAN; },
         "not a number"},
        {"escape too short for the band", [](RouteProblem&, ProofSettings& s) { s.maxRouteSeconds = 40.0f; },
         "outside 60 to 40 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouteProblem problem = shipped;
        ProofSettings settings;
        c.spoil(problem, settings);
        const ProofResult proof = proveLevel(problem, settings);
        EXPECT_FALSE(proof.proven);
        EXPECT_NE(proof.reason.find(c.reason), std::string::npos) << proof.reason;
    }
}

// The replay is the certificate: a way drawn straight up into a raised hall, which a loose search
// might call walkable, is walked and found stuck.
TEST(RouteProof, ReplayRefusesARouteTheBodyCannotWalk) {
    RouteProblem problem = shippedCave().problem;
    const std::vector<RouteCorner>& proven = shippedProof().route;
    ASSERT_FALSE(proven.empty());
    raiseAround(problem, problem.door, 12.0f, 6.0f);
    const ReplayResult replay = replayRoute(problem, proven);
    EXPECT_FALSE(replay.won);
    EXPECT_TRUE(replay.reason.find("stuck") != std::string::npos ||
                replay.reason.find("could not reach the door") != std::string::npos)
        << replay.reason;
}

// Candidates are tried in order until one is proven; a broken one is never the answer.
TEST(RouteProof, TheFirstProvenCandidateWinsAndBrokenOnesAreSkipped) {
    int built = 0;
    const auto brokenFirst = [&](std::uint32_t attempt, RouteProblem& problem) {
        ++built;
        problem = shippedCave().problem;
        if (attempt == 0) {
            raiseAround(problem, problem.door, 12.0f, 6.0f);
        }
        return attempt != 1; // attempt 1 cannot be built at all
    };
    const ProvenCandidate candidate = proveFirstCandidate(brokenFirst, 5);
    ASSERT_TRUE(candidate.proven);
    EXPECT_EQ(candidate.attempt, 2u);
    EXPECT_EQ(built, 3);
    ASSERT_EQ(candidate.rejected.size(), 2u);
    EXPECT_EQ(candidate.rejected[0].rfind("attempt 0: no path", 0), 0u) << candidate.rejected[0];
    EXPECT_EQ(candidate.rejected[1], "attempt 1: no level was built");

    const ProvenCandidate none = proveFirstCandidate(
        [](std::uint32_t, RouteProblem& problem) {
            problem = shippedCave().problem;
            problem.key2.y += 40.0f;
            return true;
        },
        2);
    EXPECT_FALSE(none.proven);
    EXPECT_EQ(none.rejected.size(), 2u);
}

TEST(RouteProof, DemoTextOfTheRouteIsADemoOfTheSameLength) {
    const ProofResult& proof = shippedProof();
    ASSERT_TRUE(proof.proven);
    const std::string text = routeDemoText(proof.timeline, "the shipped cave\npress Q");
    const ScriptParseResult demo = checkDemoEvents(parseInputScript(text, "route.txt"), "route.txt");
    ASSERT_TRUE(demo.error.empty()) << demo.error;
    EXPECT_NEAR(scriptSeconds(demo.events), proof.timeline.seconds(), 1e-6);
    EXPECT_EQ(text.rfind("# the shipped cave press Q\n", 0), 0u);
    EXPECT_NE(text.find("press E"), std::string::npos);
}

TEST(RouteLight, LongestDarkStretchAlongTheRoute) {
    const std::vector<RouteCorner> straight{{RouteStop::Start, {0, 0, 0}}, {RouteStop::Door, {100, 0, 0}}};
    const std::vector<RouteCorner> bent{
        {RouteStop::Start, {0, 0, 0}}, {RouteStop::Walk, {30, 0, 0}}, {RouteStop::Door, {30, 0, 30}}};
    struct Case {
        const char* name;
        const std::vector<RouteCorner>* route;
        std::vector<glm::vec3> lights;
        float length;
        float startsAt;
        std::size_t stretches;
    };
    const Case cases[] = {
        {"no light: all dark", &straight, {}, 100.0f, 0.0f, 1},
        {"two lights: the longer gap", &straight, {{0, 0, 0}, {50, 0, 0}}, 40.0f, 60.0f, 2},
        // Each light's reach ends where the next one's begins.
        {"lit all along",
         &straight,
         {{10, 0, 0}, {30, 0, 0}, {50, 0, 0}, {70, 0, 0}, {90, 0, 0}},
         0.0f,
         0.0f,
         0},
        // 8 m aside, a 10 m reach lights 6 m on either side of its foot.
        {"a light beside the way", &straight, {{50, 8, 0}}, 44.0f, 0.0f, 2},
        {"overlapping lights", &straight, {{20, 0, 0}, {25, 0, 0}}, 65.0f, 35.0f, 2},
        // The dark runs on round the corner: from 10 m along the first piece to 25 m up the second.
        {"dark round a corner", &bent, {{0, 0, 0}, {30, 0, 35}}, 45.0f, 10.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DarkStretch dark = longestDarkStretch(*c.route, c.lights, 10.0f);
        EXPECT_NEAR(dark.length, c.length, 1e-3f);
        if (c.length > 0.0f) {
            EXPECT_NEAR(dark.startsAt, c.startsAt, 1e-3f);
        }
        EXPECT_EQ(darkStretches(*c.route, c.lights, 10.0f).size(), c.stretches);
    }
}

// On a real route and real torches the exact answer matches walking the route in 5 cm steps.
TEST(RouteLight, ShippedRouteDarkStretchMatchesASampledWalk) {
    const ProofResult& proof = shippedProof();
    ASSERT_TRUE(proof.proven);
    const std::vector<glm::vec3>& lights = shippedCave().lights;
    const float litWithin = 8.0f, stride = 0.05f;
    float longest = 0.0f, run = 0.0f;
    for (std::size_t i = 1; i < proof.route.size(); ++i) {
        const glm::vec3 a = proof.route[i - 1].floor, b = proof.route[i].floor;
        const int samples = static_cast<int>(glm::length(b - a) / stride);
        for (int k = 0; k < samples; ++k) {
            const glm::vec3 p = a + (b - a) * (static_cast<float>(k) / static_cast<float>(samples));
            bool lit = false;
            for (const glm::vec3& light : lights) {
                lit = lit || glm::length(p - light) <= litWithin;
            }
            run = lit ? 0.0f : run + glm::length(b - a) / static_cast<float>(samples);
            longest = std::max(longest, run);
        }
    }
    const DarkStretch dark = longestDarkStretch(proof.route, lights, litWithin);
    std::printf("longest stretch farther than %.0f m from a light: %.1f m from %.1f m along\n",
                static_cast<double>(litWithin), static_cast<double>(dark.length),
                static_cast<double>(dark.startsAt));
    EXPECT_NEAR(dark.length, longest, 0.2f);
}

} // namespace
