/*
 * Hangs torches on cave walls, each a bracket in a mesh and a point light at its flame.
 * hangTorches places the planned ones, then adds more wherever level.route is too dim at eye
 * height. lightDarkStretches does a similar job for a route passed to it, but picks the torch that
 * takes away the most dark metres. Both use findWall to get a placement matrix, and both look for
 * darkness again after each added torch, because its light changes what is still dark.
 */
#include "level/torches.h"

#include "level/props.h"
#include "level/route.h"
#include "level/route_light.h"
#include "level/thread_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

namespace {

const float degrees = 0.017453292f;
const int maxExtraTorches = 16;
// Caps the rounds of lightDarkStretches, including those that find no wall and hang nothing.
const int maxRouteTorches = 40;

float darkLength(const std::vector<RouteCorner>& route, const std::vector<glm::vec3>& lights,
                 float litWithin) {
    // Total over the whole route; lightDarkStretches compares it with and without a trial light.
    float length = 0.0f;
    for (const DarkStretch& stretch : darkStretches(route, lights, litWithin))
        length += stretch.length;
    return length;
}

} // namespace

float luminance(const glm::vec3& colour) {
    // The Rec. 709 weights, which add up to 1, so white (1, 1, 1) gives 1.
    return glm::dot(colour, glm::vec3(0.2126f, 0.7152f, 0.0722f));
}

// Gives 1 at the light and 0 from `reach` on, with the window easing it to zero instead of cutting
// it off. At half the reach the window is 0.9375 and the result 0.879 / 5, about 0.18. `reach` is
// a divisor and must be above zero.
float lightFalloff(float distance, float reach) {
    const float x = distance / reach;
    if (x >= 1.0f)
        return 0.0f;
    const float window = 1.0f - x * x * x * x;
    return window * window / (1.0f + 16.0f * x * x);
}

// Takes the strongest single light rather than the sum, over both the cave and the entrance. Rock
// in between is not considered, and with no lights the result is 0.
float brightestLight(const LevelData& level, const glm::vec3& eye) {
    float brightest = 0.0f;
    for (const SceneFile* file : {&level.cave, &level.entrance})
        for (const SceneLight& light : file->lights)
            brightest = std::max(brightest, luminance(light.color) *
                                                lightFalloff(glm::length(light.position - eye), light.reach));
    return brightest;
}

// Builds a frame at `point` with y straight up and z pointing out of the wall. The normal's
// vertical part is dropped so that a torch stands upright on a sloping wall; where almost nothing
// is left, as on a level floor or ceiling, +x stands in, since normalising would divide by nearly
// zero.
glm::mat4 placeOnWall(const glm::vec3& point, const glm::vec3& airNormal) {
    glm::vec3 out(airNormal.x, 0.0f, airNormal.z);
    out = glm::length(out) > 1e-3f ? glm::normalize(out) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 side = glm::cross(up, out);
    return glm::mat4(glm::vec4(side, 0.0f), glm::vec4(up, 0.0f), glm::vec4(out, 0.0f),
                     glm::vec4(point, 1.0f));
}

// w = 1 makes the matrix's translation count, as a position needs.
glm::vec3 transformPoint(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

namespace {

// Where a torch hangs on the wall met from a floor point along a direction, if any.
bool findWall(const CaveField& field, const glm::vec2& xz, const glm::vec3& direction, float limit,
              glm::mat4& place) {
    // The flame must burn in the open, clear of the rock over it: try a few heights on the wall.
    for (const float height : {3.0f, 2.6f, 3.4f, 2.2f}) {
        // Heights are measured from the floor under the start point, and the first one that passes
        // all the tests wins.
        const glm::vec3 from(xz.x, field.floorHeight(xz.x, xz.y) + height, xz.y);
        const float distance = marchToWall(field, from, direction, limit);
        if (distance < 0.0f)
            continue;
        const glm::vec3 wall = from + direction * distance;
        // Set 0.04 back from the hit point along the march, with the cave's normal there deciding
        // which way the torch faces.
        place = placeOnWall(wall - direction * 0.04f, field.airNormal(wall));
        const glm::vec3 flame = transformPoint(place, torchFlameOffset());
        // Distances are negative in open air, so these ask for room at the flame and, less
        // strictly, at 0.5 and 1.1 above it. `place` is overwritten even when a height fails, so
        // callers may use it only after a true result.
        if (field.distance(flame) < -0.3f && field.distance(flame + glm::vec3(0.0f, 0.5f, 0.0f)) < -0.15f &&
            field.distance(flame + glm::vec3(0.0f, 1.1f, 0.0f)) < -0.1f)
            return true;
    }
    return false;
}

} // namespace

void hangTorches(LevelData& level, const CaveField& field, MeshData& brackets, bool verbose) {
    const MeshData bracket = makeTorchBracket();
    int torchNumber = 0;
    // Bracket and light come from the same matrix, so the light sits exactly at the flame.
    const auto hang = [&](const glm::mat4& place) {
        brackets.append(bracket, place);
        level.cave.lights.push_back({"Torch_" + std::to_string(++torchNumber),
                                     transformPoint(place, torchFlameOffset()), torchColour, torchReach});
    };
    for (const TorchSpot& spot : level.plan.torches) {
        // Swing the aim a little where the wall straight ahead overhangs.
        bool hung = false;
        // Small swings come first, so the torch stays as near the planned heading as the walls
        // allow. Heading 0 looks along +x and 90 along +z.
        for (const float swing : {0.0f, 15.0f, -15.0f, 30.0f, -30.0f, 45.0f, -45.0f, 60.0f, -60.0f}) {
            const float heading = (spot.heading + swing) * degrees;
            glm::mat4 place(1.0f);
            if (findWall(field, spot.from, glm::vec3(std::cos(heading), 0.0f, std::sin(heading)), 25.0f,
                         place)) {
                hang(place);
                hung = true;
                break;
            }
        }
        if (!hung && verbose)
            std::printf("Warning: no open wall for the torch at (%.1f, %.1f).\n", spot.from.x, spot.from.y);
    }
    // Each round hangs at most one torch and then scans again from the start of the route, so the
    // new light counts.
    for (int added = 0; added < maxExtraTorches; ++added) {
        // The first dark stretch of the way, at eye height.
        bool dark = false;
        glm::vec3 eye(0.0f);
        glm::vec2 along(1.0f, 0.0f);
        for (std::size_t i = 1; i < level.route.size() && !dark; ++i) {
            const glm::vec3 a = level.route[i - 1].floor, b = level.route[i].floor;
            // The cut to a whole number keeps samples less than 2 apart: a piece 3.7 long gets 3
            // steps of about 1.23. Both ends of the piece are sampled.
            const int steps = std::max(1, static_cast<int>(glm::length(b - a)));
            for (int s = 0; s <= steps && !dark; ++s) {
                eye = a + (b - a) * (static_cast<float>(s) / static_cast<float>(steps)) +
                      glm::vec3(0.0f, player::eyeAboveFloor, 0.0f);
                along = glm::normalize(glm::vec2(b.x - a.x, b.z - a.z));
                // Turning true stops both loops, which leaves `eye` and `along` at the first dark
                // point for the wall search below.
                dark = brightestLight(level, eye) < wantedBrightness;
            }
        }
        if (!dark)
            break;
        // A side wall a little ahead lights the most of the way; take the first place that lights
        // this point well enough, else the one that lights it best.
        const glm::vec3 left(along.y, 0.0f, -along.x);
        glm::mat4 best(1.0f);
        // Below any real light value, so a wall whose torch adds nothing here still counts as
        // found, and a negative value afterwards means there was no wall.
        float bestLight = -1.0f;
        for (const float ahead : {5.0f, 2.5f, 0.0f, 7.5f}) {
            for (const float side : {1.0f, -1.0f}) {
                glm::mat4 place(1.0f);
                if (!findWall(field, glm::vec2(eye.x, eye.z) + along * ahead, left * side, 12.0f, place))
                    continue;
                const glm::vec3 flame = transformPoint(place, torchFlameOffset());
                const float light =
                    luminance(torchColour) * lightFalloff(glm::length(flame - eye), torchReach);
                if (light > bestLight) {
                    bestLight = light;
                    best = place;
                }
            }
            // Checked only after both sides have been tried, so the brighter of the two is kept.
            if (bestLight >= wantedBrightness)
                break;
        }
        // Ends the whole pass: with no light added, the next scan would stop at this same point
        // again.
        if (bestLight < 0.0f) {
            if (verbose)
                std::printf("Warning: no wall for a torch near (%.1f, %.1f).\n", eye.x, eye.z);
            break;
        }
        hang(best);
    }
    if (verbose)
        std::printf("Torches: %d (%zu hung by hand)\n", torchNumber, level.plan.torches.size());
}

// Returns how many torches it added. `helperSeconds` may be null; otherwise the helper's time is
// added to it, so the caller sets its starting value.
int lightDarkStretches(LevelData& level, const CaveField& field, const std::vector<RouteCorner>& route,
                       float litWithin, bool twoThreads, double* helperSeconds) {
    NamedMesh* torches = nullptr;
    int torchNumber = 0;
    for (NamedMesh& named : level.cave.meshes)
        if (named.name == "Torches")
            torches = &named;
    // Numbering goes on from the torches already there: with 7 of them the next is Torch_8. rfind
    // with position 0 matches only at the start of the name.
    for (const SceneLight& light : level.cave.lights)
        if (light.name.rfind("Torch_", 0) == 0)
            ++torchNumber;
    // `torches` points into level.cave.meshes, so nothing may be added to that vector after this;
    // the rounds below only grow the lights.
    if (!torches)
        torches = &level.cave.meshes.emplace_back(NamedMesh{"Torches", {}});
    const MeshData bracket = makeTorchBracket();
    // A point of the route, `at` metres along it, and the way it runs there.
    const auto pointAlong = [&](float at, glm::vec3& point, glm::vec2& along) {
        // `at` is a copy that shrinks by each piece passed: with pieces of 4 and 6, at = 7 leaves
        // 3 and lands halfway along the second. Distances beyond the end give the last point. A
        // route of fewer than two points leaves the caller's values alone.
        for (std::size_t i = 1; i < route.size(); ++i) {
            const glm::vec3 a = route[i - 1].floor, b = route[i].floor;
            const float length = glm::length(b - a);
            if (at <= length || i + 1 == route.size()) {
                point = a + (b - a) * (length > 0.0f ? std::min(at / length, 1.0f) : 0.0f);
                const glm::vec2 run(b.x - a.x, b.z - a.z);
                // A piece that runs straight up or has no length shows no heading, so +x is used.
                along = glm::length(run) > 1e-4f ? glm::normalize(run) : glm::vec2(1.0f, 0.0f);
                return;
            }
            at -= length;
        }
    };
    int added = 0;
    float skipUntil = -1.0f; // metres along: stretches before here found no wall
    for (int round = 0; round < maxRouteTorches; ++round) {
        const std::vector<DarkStretch> dark = darkStretches(route, lightPositions(level), litWithin);
        const DarkStretch* stretch = nullptr;
        for (const DarkStretch& candidate : dark)
            if (candidate.startsAt + candidate.length > skipUntil) {
                stretch = &candidate;
                break;
            }
        if (!stretch)
            break;
        // Try walls beside the first few metres of the stretch and keep the torch that lights the
        // most of the route: on a side wall near the way, out of the way.
        const float from = std::max(stretch->startsAt, skipUntil);
        // With litWithin 5 and a stretch from 20 to 50, this is 26: walls are tried from 20, 21.5,
        // 23, 24.5 and 26, in six directions each, which makes 30 candidates.
        const float to = std::min(stretch->startsAt + stretch->length, from + 1.2f * litWithin);
        std::vector<glm::vec3> lights = lightPositions(level);
        const float darkBefore = darkLength(route, lights, litWithin);
        // A spare last slot that each trial flame overwrites in turn; this list is a working copy,
        // so the level's own lights are untouched.
        lights.push_back(glm::vec3(0.0f));
        // The walls are found on two threads when asked (finding one is most of the cost); the
        // best is then picked in the same order either way.
        struct Candidate {
            glm::vec3 point{0.0f};
            glm::vec3 direction{0.0f};
            bool found = false;
            glm::mat4 place{1.0f};
        };
        std::vector<Candidate> candidates;
        for (float aim = from; aim <= to; aim += 1.5f) {
            glm::vec3 point(0.0f);
            glm::vec2 along(1.0f, 0.0f);
            pointAlong(aim, point, along);
            // The two sides and the four diagonals at 45 degrees are tried, but not straight ahead
            // or back.
            const glm::vec3 left(along.y, 0.0f, -along.x), forward(along.x, 0.0f, along.y);
            for (const glm::vec3& direction :
                 {left, -left, glm::normalize(left + forward), glm::normalize(-left + forward),
                  glm::normalize(left - forward), glm::normalize(-left - forward)})
                candidates.push_back({point, direction});
        }
        // Each call writes only to its own range of elements, so two threads can share the vector
        // as long as nobody resizes it meanwhile.
        const auto findWalls = [&](std::size_t first, std::size_t end) {
            for (std::size_t i = first; i < end; ++i) {
                Candidate& c = candidates[i];
                c.found =
                    findWall(field, glm::vec2(c.point.x, c.point.z), c.direction, litWithin + 2.0f, c.place);
            }
        };
        // Without `twoThreads` this is the full count, so no helper starts and the calling thread
        // does all the work.
        const std::size_t half = twoThreads ? candidates.size() / 2 : candidates.size();
        std::thread helper;
        if (half < candidates.size())
            helper = std::thread([&] {
                // Outside Windows this clock counts only the thread that calls it, so both
                // readings are taken inside the helper.
                const double start = threadProcessorSeconds();
                findWalls(half, candidates.size());
                if (helperSeconds)
                    *helperSeconds += threadProcessorSeconds() - start;
            });
        findWalls(0, half);
        // The helper must be finished before its half of the candidates is read below.
        if (helper.joinable())
            helper.join();
        glm::mat4 best(1.0f);
        float bestGain = 0.5f; // metres of route lit; less is not worth a torch
        for (const Candidate& c : candidates) {
            if (!c.found)
                continue;
            // The gain is counted over the whole route, not just this stretch: 12 dark metres
            // before and 7.5 after make 4.5. On equal gains the earlier candidate stays.
            lights.back() = transformPoint(c.place, torchFlameOffset());
            const float gain = darkBefore - darkLength(route, lights, litWithin);
            if (gain > bestGain) {
                bestGain = gain;
                best = c.place;
            }
        }
        // Still at its starting value, so no candidate was good enough. Moving `skipUntil` just
        // past `to` makes the next round try further along; otherwise it would test the same walls
        // again.
        if (bestGain <= 0.5f) {
            // No wall near enough here: go on past this piece of the stretch.
            skipUntil = to + 0.01f;
            continue;
        }
        torches->mesh.append(bracket, best);
        // The next round reads its light positions from this list, which is how the stretch lit
        // here drops out of the dark ones.
        level.cave.lights.push_back({"Torch_" + std::to_string(++torchNumber),
                                     transformPoint(best, torchFlameOffset()), torchColour, torchReach});
        ++added;
    }
    return added;
}
