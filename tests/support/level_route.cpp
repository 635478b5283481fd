#include "support/level_route.h"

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
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream fields(line);
        std::string rest;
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
