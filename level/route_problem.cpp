#include "level/route_problem.h"

#include "world/model.h"

RouteProblem routeProblemFromModels(const std::vector<const Model*>& solids, const Model& cave,
                                    const glm::vec3& spawn, float spawnYaw) {
    RouteProblem problem;
    for (const Model* model : solids) {
        for (const ModelMesh& mesh : model->meshes) {
            const auto base = static_cast<std::uint32_t>(problem.positions.size());
            problem.positions.insert(problem.positions.end(), mesh.positions.begin(), mesh.positions.end());
            for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                for (std::size_t k = 0; k < 3; ++k) {
                    problem.indices.push_back(base + mesh.indices[i + k]);
                }
            }
        }
    }
    problem.spawn = spawn;
    problem.spawnYaw = spawnYaw;
    problem.key1 = cave.key1Position;
    problem.key2 = cave.key2Position;
    problem.door = cave.doorPosition;
    return problem;
}

float routeLength(const std::vector<RouteCorner>& route) {
    float length = 0.0f;
    for (std::size_t i = 1; i < route.size(); ++i) {
        length += glm::length(route[i].floor - route[i - 1].floor);
    }
    return length;
}

void raiseAround(RouteProblem& problem, const glm::vec3& centre, float radius, float height) {
    const auto near = [&](const glm::vec3& p) {
        return glm::length(glm::vec2(p.x - centre.x, p.z - centre.z)) <= radius;
    };
    for (glm::vec3& p : problem.positions) {
        if (near(p)) {
            p.y += height;
        }
    }
    for (glm::vec3* object : {&problem.key1, &problem.key2, &problem.door}) {
        if (near(*object)) {
            object->y += height;
        }
    }
}
