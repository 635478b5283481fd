#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

// The walking route the asset tool writes to tests/data/route.txt: one waypoint per line,
// "<kind> <x> <y> <z>" (kind: start, walk, key1, key2, door; y the floor height), '#' comments.
struct RouteWaypoint {
    std::string kind;
    glm::vec3 floor{0.0f};
};

// False with "LINE: what is wrong" for a line that does not parse or an unreadable file.
bool readRoute(const std::string& path, std::vector<RouteWaypoint>& route, std::string& error);

// tests/data/route_floor_points.txt: "<x> <y> <z>" per line, points of the walkable floor.
bool readFloorPoints(const std::string& path, std::vector<glm::vec3>& points, std::string& error);

// How far along `direction` (unit length) a ray from `from` meets the triangle a, b, c
// (Moller-Trumbore), or a negative number when it misses or the triangle is behind.
float rayToTriangle(const glm::vec3& from, const glm::vec3& direction, const glm::vec3& a, const glm::vec3& b,
                    const glm::vec3& c);
// The point of the triangle a, b, c nearest to p.
glm::vec3 closestPointOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b,
                                 const glm::vec3& c);
