/*
 * Reads the route and floor-point text files, and answers two geometry questions about triangles:
 * where a ray hits one and which of its points is nearest. Both readers empty their result and
 * pass a line parser to one shared loop, which deals with comments, trailing text and line
 * numbers. After a failure the entries read before the bad line remain in the list. The geometry
 * functions keep no state.
 */
#include "support/level_route.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// Calls `parse` with every line that is neither blank nor a comment.
template <typename Parse> bool forEachLine(const std::string& path, std::string& error, Parse parse) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        // Skipped lines count too, so the number in a message matches the line in the file.
        ++number;
        // The carriage return is among the blanks so that an empty line with a Windows ending is
        // skipped as well.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        std::string rest;
        // Anything left after the expected fields fails the line: for floor points "1 0 2" passes,
        // while "1 0" and "1 0 2 5" do not.
        if (!parse(fields) || (fields >> rest)) {
            error = std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

} // namespace

bool readRoute(const std::string& path, std::vector<RouteWaypoint>& route, std::string& error) {
    route.clear();
    return forEachLine(path, error, [&](std::istringstream& fields) {
        RouteWaypoint point;
        if (!(fields >> point.kind >> point.floor.x >> point.floor.y >> point.floor.z))
            return false;
        const bool known = point.kind == "start" || point.kind == "walk" || point.kind == "key1" ||
                           point.kind == "key2" || point.kind == "door";
        route.push_back(point);
        return known;
    });
}

bool readFloorPoints(const std::string& path, std::vector<glm::vec3>& points, std::string& error) {
    points.clear();
    return forEachLine(path, error, [&](std::istringstream& fields) {
        glm::vec3 p;
        if (!(fields >> p.x >> p.y >> p.z))
            return false;
        points.push_back(p);
        return true;
    });
}

float rayToTriangle(const glm::vec3& from, const glm::vec3& direction, const glm::vec3& a, const glm::vec3& b,
                    const glm::vec3& c) {
    // Solves from + along * direction = a + u * edge1 + v * edge2. From (0.25, 1, 0.25) straight
    // down onto a = (0,0,0), b = (1,0,0), c = (0,0,1), det is -1, u and v are 0.25 and along is 1.
    // The sign of det is not tested, so both faces of the triangle can be hit.
    const glm::vec3 edge1 = b - a, edge2 = c - a, p = glm::cross(direction, edge2);
    const float det = glm::dot(edge1, p);
    // A determinant near zero means the ray runs parallel to the plane or the triangle has no
    // area; dividing by it would give meaningless values.
    if (std::fabs(det) < 1e-9f) {
        return -1.0f;
    }
    const glm::vec3 s = from - a;
    const float u = glm::dot(s, p) / det;
    const glm::vec3 q = glm::cross(s, edge1);
    const float v = glm::dot(direction, q) / det;
    const float along = glm::dot(edge2, q) / det;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f && along > 0.0f ? along : -1.0f;
}

glm::vec3 closestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b,
                                 const glm::vec3& c) {
    // By the region of the triangle's plane the point falls in: a corner, an edge or the inside.
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        return a;
    }
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        return b;
    }
    // vc, and vb and va below, are the unscaled weights of c, b and a; one that is not positive
    // puts the point on or beyond the opposite edge.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        // d1 - d3 is the squared length of ab, so the quotient is the share of the way from a to
        // b. With a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-1,0), d1 is 4 and d3 is -12,
        // giving 4/16 and the point (1,0,0).
        return a + ab * (d1 / (d1 - d3));
    }
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        return a + ac * (d2 / (d2 - d6));
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Only the inside is left here; dividing by the sum makes the three weights add up to 1.
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}
