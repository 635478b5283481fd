/*
 * Turns a level, generated or loaded as models, into the one triangle list and set of key points
 * that the route proof works on, and measures or deforms the result. Both builders fill the same
 * struct, so what follows need not know where a level came from. The two lifting overloads gather
 * pointers to every affected point, then share one helper that edits them in place.
 */
#include "level/route_problem.h"

#include "level/level_data.h"
#include "world/model.h"

namespace {

// Height is ignored, so floor and ceiling over the same spot pass together; a point exactly at the
// radius counts as inside.
bool nearAcross(const glm::vec3& p, const glm::vec3& centre, float radius) {
    return glm::length(glm::vec2(p.x - centre.x, p.z - centre.z)) <= radius;
}

// Each point is tested alone, so a triangle straddling the radius is stretched into a slope rather
// than cut.
void raisePoints(std::vector<glm::vec3*> points, const glm::vec3& centre, float radius, float height) {
    for (glm::vec3* p : points) {
        if (nearAcross(*p, centre, radius)) {
            p->y += height;
        }
    }
}

} // namespace

RouteProblem routeProblemFromLevel(const LevelData& level) {
    RouteProblem problem;
    MeshData solid = collisionMesh(level);
    problem.positions = std::move(solid.positions);
    problem.indices = std::move(solid.indices);
    problem.spawn = level.spawn;
    problem.spawnYaw = level.spawnYaw;
    problem.key1 = level.key1;
    problem.key2 = level.key2;
    problem.door = level.door;
    return problem;
}

RouteProblem routeProblemFromModels(const std::vector<const Model*>& solids, const Model& cave,
                                    const glm::vec3& spawn, float spawnYaw) {
    RouteProblem problem;
    for (const Model* model : solids) {
        for (const ModelMesh& mesh : model->meshes) {
            // Taken before the insert: after a first mesh of 100 vertices, the second's index 5
            // becomes 105.
            const auto base = static_cast<std::uint32_t>(problem.positions.size());
            problem.positions.insert(problem.positions.end(), mesh.positions.begin(), mesh.positions.end());
            // Leftover indices that make no full triangle are dropped: 7 indices give two
            // triangles.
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
    // Starting at 1 makes an empty or single-corner route 0 long.
    for (std::size_t i = 1; i < route.size(); ++i) {
        length += glm::length(route[i].floor - route[i - 1].floor);
    }
    return length;
}

void raiseAround(RouteProblem& problem, const glm::vec3& centre, float radius, float height) {
    std::vector<glm::vec3*> points{&problem.key1, &problem.key2, &problem.door, &problem.spawn};
    // These pointers stay valid only while `positions` is not resized.
    for (glm::vec3& p : problem.positions) {
        points.push_back(&p);
    }
    raisePoints(std::move(points), centre, radius, height);
}

void raiseAround(LevelData& level, const glm::vec3& centre, float radius, float height) {
    std::vector<glm::vec3*> points{&level.key1, &level.key2, &level.door, &level.spawn};
    for (SceneFile* file : {&level.cave, &level.entrance}) {
        for (NamedMesh& named : file->meshes) {
            for (glm::vec3& p : named.mesh.positions) {
                points.push_back(&p);
            }
        }
        for (SceneLight& light : file->lights) {
            points.push_back(&light.position);
        }
    }
    raisePoints(std::move(points), centre, radius, height);
}
