/*
 * Finds the parts of a route that lie farther than a given distance from every light. Each leg
 * between two corners is cut against a sphere round each light, and the gaps between the lit
 * intervals become stretches measured in metres along the route. Distance alone decides; walls
 * between light and floor play no part.
 */
#include "level/route_light.h"

#include "level/level_data.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Interval = std::pair<float, float>;

constexpr float minimumDark = 0.001f; // metres

// The part of the segment a + t (b - a), t in [0, 1], within `radius` of `light`, or an empty one.
Interval litPart(const glm::vec3& a, const glm::vec3& b, const glm::vec3& light, float radius) {
    const glm::vec3 d = b - a, f = a - light;
    const float dd = glm::dot(d, d);
    const float c = glm::dot(f, f) - radius * radius;
    if (dd <= 0.0f) {
        return c <= 0.0f ? Interval{0.0f, 1.0f} : Interval{1.0f, 0.0f};
    }
    // Solves dd t² + 2 half t + c = 0 for the sphere's crossings. For a leg from 0 to 10 along x,
    // a light at (4, 3, 0) and radius 5, the roots are 0 and 0.8.
    const float half = glm::dot(f, d);
    const float discriminant = half * half - dd * c;
    if (discriminant < 0.0f) {
        return {1.0f, 0.0f};
    }
    const float root = std::sqrt(discriminant);
    // Clamping leaves first above second when the sphere meets the line only beyond the leg: roots
    // 1.2 and 1.5 give {1.2, 1}, which the caller drops as empty.
    return {std::max(0.0f, (-half - root) / dd), std::min(1.0f, (-half + root) / dd)};
}

} // namespace

std::vector<DarkStretch> darkStretches(const std::vector<RouteCorner>& route,
                                       const std::vector<glm::vec3>& lights, float litWithin) {
    std::vector<DarkStretch> stretches;
    // Kept across legs, so darkness that continues round a corner stays one stretch.
    bool inDark = false;
    float along = 0.0f;
    const auto extend = [&](float start, const glm::vec3& from, float end, const glm::vec3& to) {
        if (!inDark) {
            stretches.push_back(DarkStretch{0.0f, start, from, from});
            inDark = true;
        }
        DarkStretch& current = stretches.back();
        current.length = end - current.startsAt;
        current.to = to;
    };
    for (std::size_t i = 1; i < route.size(); ++i) {
        const glm::vec3 a = route[i - 1].floor, b = route[i].floor;
        const float length = glm::length(b - a);
        std::vector<Interval> lit;
        for (const glm::vec3& light : lights) {
            const Interval part = litPart(a, b, light, litWithin);
            if (part.first <= part.second) {
                lit.push_back(part);
            }
        }
        std::sort(lit.begin(), lit.end());
        // t is how far light has covered the leg so far, which relies on the sorting by start.
        // With lit parts 0.1 to 0.4 and 0.3 to 0.6 on a 10 m leg, the dark runs from 0 to 1 m and
        // from 6 to 10 m.
        float t = 0.0f;
        for (const Interval& part : lit) {
            if (part.first > t) {
                extend(along + t * length, a + (b - a) * t, along + part.first * length,
                       a + (b - a) * part.first);
            }
            if (part.second >= t) {
                inDark = false;
                t = std::max(t, part.second);
            }
        }
        if (t < 1.0f) {
            extend(along + t * length, a + (b - a) * t, along + length, b);
        }
        along += length;
    }
    // Where one light's reach ends as the next one's begins, rounding leaves no dark worth a torch.
    stretches.erase(std::remove_if(stretches.begin(), stretches.end(),
                                   [](const DarkStretch& stretch) { return stretch.length < minimumDark; }),
                    stretches.end());
    return stretches;
}

DarkStretch longestDarkStretch(const std::vector<RouteCorner>& route, const std::vector<glm::vec3>& lights,
                               float litWithin) {
    DarkStretch longest;
    for (const DarkStretch& stretch : darkStretches(route, lights, litWithin)) {
        // The strict comparison keeps the earliest of equally long stretches.
        if (stretch.length > longest.length) {
            longest = stretch;
        }
    }
    return longest;
}

std::vector<glm::vec3> lightPositions(const LevelData& level) {
    std::vector<glm::vec3> lights;
    for (const SceneFile* file : {&level.cave, &level.entrance}) {
        for (const SceneLight& light : file->lights) {
            lights.push_back(light.position);
        }
    }
    return lights;
}
