/*
 * Turns a route of waypoints into the text of an input script: mouse motion, held keys, pauses and
 * clicks. Object positions are read from the Collada scene into the walk's targets, and the script
 * writer looks them up by waypoint kind to decide where to step aside and use E. While writing, a
 * walker tracks its own position and heading in whole frames and whole mouse pixels, so each
 * segment starts from where the previous one really ended. The demo builders wrap that walk: one
 * adds clicks measured from the menu layouts, the other writes its pauses in seconds and needs no
 * clicks.
 */
#include "support/route_script.h"

#include "render/menu_screens.h"
#include "support/game_sandbox.h"
#include "support/screen_fonts.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

ScreenClicks screenClicks(int width, int height) {
    const MenuScreens screens = measuredScreens();
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The whole pixel nearest the centre of the drawn label, which is the button: the pointer only
    // stands on whole pixels, and in a tiny window a label is barely two pixels high. The scripts
    // count y from the top.
    auto nearestInside = [](double centre, float low, float high) {
        return std::clamp(std::round(centre), std::ceil(static_cast<double>(low)),
                          std::floor(static_cast<double>(high)));
    };
    auto centreOf = [&](GameState state, ScreenAction action) {
        // The layout outlives the pointer into it.
        const ScreenLayout layout = screens.layoutFor(state, w, h);
        const ScreenLine* button = findButton(layout, action);
        if (button == nullptr) {
            // A screen without this button yields (0, 0), the window's top-left corner, and no
            // error is raised here.
            return WindowPoint{};
        }
        const TextBox& box = button->box;
        // The layout counts y up from the bottom, so y is flipped: in a window 720 high, a label
        // centred at 100 is clicked at 620. The height is whole, so the flipped point stays on a
        // whole pixel.
        return WindowPoint{nearestInside(box.x + box.width * 0.5, box.x, box.right()),
                           h - nearestInside(box.y + box.height * 0.5, box.y, box.top())};
    };
    ScreenClicks clicks;
    clicks.start = centreOf(GameState::Title, ScreenAction::Start);
    clicks.quit = centreOf(GameState::Title, ScreenAction::Quit);
    // Menu and retry are measured on the Won screen alone, so using them on the Lost screen relies
    // on both screens placing these buttons alike.
    clicks.menu = centreOf(GameState::Won, ScreenAction::Back);
    clicks.retry = centreOf(GameState::Won, ScreenAction::Start);
    clicks.resume = centreOf(GameState::Paused, ScreenAction::Start);
    clicks.pausedMenu = centreOf(GameState::Paused, ScreenAction::Back);
    return clicks;
}

std::string clickLine(const WindowPoint& point) {
    char line[64];
    // Whole pixels keep one decimal here: (640, 620) becomes "click 640.0 620.0".
    std::snprintf(line, sizeof line, "click %.1f %.1f\n", point.x, point.y);
    return line;
}

namespace {

constexpr double pi = 3.14159265358979323846;

// Walks the node tree depth first, multiplying transforms on the way down so that vertices are
// averaged in world space. The average is per vertex, so densely modelled parts pull it towards
// them.
void collectTargets(const aiNode& node, const aiMatrix4x4& parent, const aiScene& scene,
                    std::map<std::string, glm::vec3>& targets) {
    const aiMatrix4x4 world = parent * node.mTransformation;
    const std::string name = node.mName.C_Str();
    const char* kind = name == "Door"    ? "door"
                       : name == "Key_1" ? "key1"
                       : name == "Key_2" ? "key2"
                                         : nullptr;
    // A node with another name has a null kind and skips its meshes, but its children are still
    // visited below.
    for (unsigned i = 0; kind && i < node.mNumMeshes; ++i) {
        const aiMesh& mesh = *scene.mMeshes[node.mMeshes[i]];
        aiVector3D sum(0.0f, 0.0f, 0.0f);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            sum += world * mesh.mVertices[v];
        }
        // An empty mesh would divide by zero, so it leaves no entry. With several meshes under one
        // name, the last one that has vertices sets the target.
        if (mesh.mNumVertices > 0) {
            sum /= static_cast<float>(mesh.mNumVertices);
            targets[kind] = glm::vec3(sum.x, sum.y, sum.z);
        }
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) {
        collectTargets(*node.mChildren[i], world, scene, targets);
    }
}

// A scripted walker that knows where it should be.
class Walker {
public:
    Walker(const RouteWalk& walk, double x, double z) : walk(walk), x(x), z(z), yaw(walk.startYaw) {}

    // A pause of whole frames, in the script's unit.
    std::string pause(long frames) const {
        // Three frames of 0.25 s come out as "wait 0.75" or as "frames 3".
        std::ostringstream line;
        if (walk.waitsInSeconds) {
            line << "wait " << static_cast<double>(frames) * walk.secondsPerFrame << "\n";
        } else {
            line << "frames " << frames << "\n";
        }
        return line.str();
    }

    // Turns towards (tx, tz) and walks until `keep` metres short of it; returns the frames walked.
    long walkTowards(double tx, double tz, double keep) {
        const double dx = tx - x;
        const double dz = tz - z;
        const double stepLength = walk.walkSpeed * walk.secondsPerFrame;
        // With the default speed and 0.25 s frames a step is 0.7295 m. From 5 m away with 2.5 m to
        // keep, 2.5 / 0.7295 = 3.43 rounds to 3 frames. A player already nearer than `keep` gets a
        // negative count, raised to 0.
        const long frames = std::max(0L, std::lround((std::hypot(dx, dz) - keep) / stepLength));
        // Returns before any turn is written, so the script and the tracked heading stay in step,
        // and so does a backUp of 0 frames.
        if (frames == 0) {
            return 0;
        }
        // remainder picks the shorter way round: from yaw 170 to -170 the difference of -340
        // becomes 20 degrees, or 200 pixels at 0.1 degrees each.
        const long pixels =
            std::lround(std::remainder(std::atan2(dz, dx) * 180.0 / pi - yaw, 360.0) / walk.degreesPerPixel);
        // Adds the turn the mouse really makes, not the ideal angle: 12.34 degrees is 123 pixels,
        // so the heading moves by 12.3. The next segment aims from the resulting position and
        // takes the error back out.
        yaw += static_cast<double>(pixels) * walk.degreesPerPixel;
        // The controller steers with the view of the previous frame: turn, then walk.
        script << "mouse " << pixels << " 0\n" << pause(1) << "press W\n" << pause(frames) << "release W\n";
        const double walked = static_cast<double>(frames) * stepLength;
        x += std::cos(yaw * pi / 180.0) * walked;
        z += std::sin(yaw * pi / 180.0) * walked;
        return frames;
    }

    // Tilts the view from an eye at height `eyeY` to the point (tx, ty, tz).
    void lookAt(double tx, double ty, double tz, double eyeY) {
        const double down = std::atan2(eyeY - ty, std::hypot(tx - x, tz - z)) * 180.0 / pi;
        // Moving the cursor down looks down.
        script << "mouse 0 " << std::lround(down / walk.degreesPerPixel) << "\n";
    }

    // Walks the same frames backwards, facing the same way.
    void backUp(long frames, double toX, double toZ) {
        if (frames > 0) {
            script << "press S\n" << pause(frames) << "release S\n";
        }
        x = toX;
        z = toZ;
    }

    // Held by reference, so the RouteWalk must outlive the walker.
    const RouteWalk& walk;
    double x;
    double z;
    // Degrees, summed over the turns and not wrapped to one circle; walkTowards wraps the
    // difference when it needs one.
    double yaw;
    std::ostringstream script;
};

} // namespace

std::map<std::string, glm::vec3> levelTargets(const std::string& colladaPath) {
    std::map<std::string, glm::vec3> targets;
    // The importer owns the scene and frees it on return, so the positions are copied out as plain
    // vectors. If the file cannot be read the map stays empty, which levelWalk reports through its
    // count of targets.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(colladaPath, aiProcess_CalcTangentSpace | aiProcess_Triangulate |
                                                              aiProcess_FlipUVs);
    if (scene && scene->mRootNode) {
        collectTargets(*scene->mRootNode, aiMatrix4x4(), *scene, targets);
    }
    return targets;
}

std::string routeScript(const std::vector<RouteWaypoint>& route, const RouteWalk& walk) {
    // Guards both front() and size() - 1, which would wrap round for an empty route.
    if (route.empty()) {
        return {};
    }
    Walker walker(walk, route.front().floor.x, route.front().floor.z);
    // The first playing frame only takes the cursor's place; turning starts after it.
    walker.script << walker.pause(2);
    // The default lastWaypoint is the largest size_t, which this cuts to the route's last index.
    const std::size_t last = std::min(walk.lastWaypoint, route.size() - 1);
    // Waypoint 0 is where the player already stands, so walking begins with waypoint 1.
    for (std::size_t i = 1; i <= last; ++i) {
        const RouteWaypoint& waypoint = route[i];
        walker.walkTowards(waypoint.floor.x, waypoint.floor.z, 0.0);
        const auto target = walk.targets.find(waypoint.kind);
        // This ending replaces the use of E at the last waypoint, whatever `interact` says.
        if (walk.lookAtLastTarget && i == last && target != walk.targets.end()) {
            walker.walkTowards(target->second.x, target->second.z, walk.lookDistance);
            walker.lookAt(target->second.x, target->second.y + walk.lookAbove, target->second.z,
                          waypoint.floor.y + walk.eyeAboveFloor);
            break;
        }
        if (!walk.interact || target == walk.targets.end()) {
            continue;
        }
        // Remembered before stepping aside, so that backUp can return to the waypoint and the next
        // segment starts from there.
        const double fromX = walker.x;
        const double fromZ = walker.z;
        const long frames = walker.walkTowards(target->second.x, target->second.z, walk.approachDistance);
        // The reach test of one frame is used by the next, so E comes two frames after arriving.
        if (waypoint.kind == "door") {
            walker.script << walker.pause(2) << "press E\n" << walker.pause(3) << "release E\n";
        } else {
            walker.script << walker.pause(2) << "tap E\n" << walker.pause(2);
            walker.backUp(frames, fromX, fromZ);
        }
    }
    return walker.script.str();
}

std::string escapeDemo(int width, int height, const std::vector<RouteWaypoint>& route,
                       const RouteWalk& walk) {
    const ScreenClicks clicks = screenClicks(width, height);
    char header[200];
    std::snprintf(header, sizeof header,
                  "# Tobolt Pellix: a whole escape for a %d x %d window, walked at %g s per frame "
                  "(--fixed_dt %g).\n# Written from tests/data/route.txt by the end-to-end tests.\n",
                  width, height, walk.secondsPerFrame, walk.secondsPerFrame);
    // The quit point comes from the title layout, so the Menu click has to leave the won screen
    // before it is used.
    return header + clickLine(clicks.start) + routeScript(route, walk) + "frames 2\n" +
           clickLine(clicks.menu) + "frames 2\n" + clickLine(clicks.quit);
}

std::string shippedDemo(const std::vector<RouteWaypoint>& route, RouteWalk walk) {
    // The walk is taken by value, so this switch does not reach the caller's settings.
    walk.waitsInSeconds = true;
    char header[512];
    std::snprintf(
        header, sizeof header,
        "# Tobolt Pellix: a whole escape, both keys and the door, then the won screen.\n"
        "# Played by `pellix --demo assets/demos/escape.txt` and by the title screen when left alone.\n"
        "# Game seconds only, no clicks: any window size and any --fixed_dt play it the same.\n"
        "# Written from tests/data/route.txt by the end-to-end tests (walked in steps of %g s).\n",
        walk.secondsPerFrame);
    return header + routeScript(route, walk) + "wait 2\n";
}

std::vector<RouteWaypoint> levelRoute() {
    std::vector<RouteWaypoint> route;
    std::string error;
    // ASSERT_TRUE needs a function returning void, so a failed read marks the test failed and
    // still returns the route as it stands.
    EXPECT_TRUE(readRoute(std::string(PELLIX_SOURCE_DIR) + "/tests/data/route.txt", route, error)) << error;
    return route;
}

std::size_t waypointIndex(const std::vector<RouteWaypoint>& route, const std::string& kind) {
    for (std::size_t i = 0; i < route.size(); ++i) {
        if (route[i].kind == kind) {
            return i;
        }
    }
    // The failure does not stop the test: the caller goes on with index 0.
    ADD_FAILURE() << "the route has no " << kind;
    return 0;
}

RouteWalk levelWalk(double secondsPerFrame) {
    RouteWalk walk;
    walk.secondsPerFrame = secondsPerFrame;
    walk.targets = levelTargets(projectAssetPath("meshes/cave_system_with_door.dae"));
    EXPECT_EQ(walk.targets.size(), 3u) << "the door and both keys";
    return walk;
}
