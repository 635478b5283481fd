#pragma once

#include "level/route_problem.h"
#include "world/frame_timing.h"
#include "world/input_state.h"
#include "world/session.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct World;

// What the player does in one frame of a replayed route.
struct RouteInputStep {
    bool forward = false;
    bool backward = false;
    bool left = false;
    bool right = false;
    bool jump = false;
    bool interact = false;
    std::int32_t turnPixels = 0; // cursor motion to the right this frame

    bool operator==(const RouteInputStep& other) const {
        return forward == other.forward && backward == other.backward && left == other.left &&
               right == other.right && jump == other.jump && interact == other.interact &&
               turnPixels == other.turnPixels;
    }
};

// A route as input, frame by frame at the physics step: what a demo of the escape plays.
struct RouteTimeline {
    double stepSeconds = 1.0 / 60.0;
    float degreesPerPixel = tuning::defaultSensitivity;
    std::vector<RouteInputStep> steps;

    double seconds() const { return static_cast<double>(steps.size()) * stepSeconds; }
};

// One escape through the game's own playing step: the level's triangles on Bullet, the player's
// capsule at the start, the door and key rules, the clock and the tremors. Frames of stepSeconds each.
class RouteRun {
public:
    explicit RouteRun(const RouteProblem& problem, double stepSeconds = 1.0 / 60.0);
    ~RouteRun();
    RouteRun(const RouteRun&) = delete;
    RouteRun& operator=(const RouteRun&) = delete;

    // Empty unless the level could not be put on the physics.
    const std::string& error() const { return failure; }
    // More solid triangles beside the cooked ones (what a level was dressed with after its run was
    // made), before the run is stepped; false (and error() says so) when they cannot be a collider.
    bool addSolid(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices);
    void step(const RouteInputStep& input);
    // A fresh escape on the same colliders (cooking them is most of a run's cost): body, look,
    // session and clock back to the start, frames of `stepSeconds` from now on.
    void restart(double stepSeconds);

    const SessionState& session() const { return state; }
    glm::vec3 bodyPosition() const;
    float yaw() const;
    // Where the game's reach tests measure from.
    glm::vec3 reachPoint() const;
    double seconds() const { return static_cast<double>(frames) * stepSeconds; }

private:
    std::unique_ptr<World> world;
    SessionState state;
    InputState input;
    FrameTiming timing;
    double stepSeconds;
    std::int64_t frames = 0;
    double cursorX = 0.0;
    std::ostringstream log;
    std::string failure;
    glm::vec3 spawn{0.0f};
    float spawnYaw = 0.0f;
};

// Input changes only every this many frames: 0.05 s at 1/60, a whole frame at a step of 1/20 s.
constexpr int replayFramesPerDecision = 3;

struct ReplayResult {
    bool won = false;
    std::string reason;     // why not, when not won
    RouteTimeline timeline; // ends with E held for a moment after the door opened
    double seconds = 0.0;   // game seconds to the door
    glm::vec3 end{0.0f};    // where the capsule stood when the replay ended
};

// Walks the route through the game's step, steering by the mouse as a player would, taking each key
// and opening the door with E as soon as the game's reach rules allow. Input changes only every
// 0.05 s (three frames), so the timeline also plays at a frame step of 1/20 s (see coarsenTimeline).
// E is pressed once the eye is within `pressWithin` of a key it lacks (or of the door with both keys),
// well inside the game's reach, so a run that strays a little still takes it.
ReplayResult replayRoute(const RouteProblem& problem, const std::vector<RouteCorner>& route,
                         float pressWithin = 4.75f, float timeLimit = tuning::sessionTimeLimit);
// The same on a run made for `problem` (it must not have been stepped yet).
ReplayResult replayRoute(RouteRun& run, const RouteProblem& problem, const std::vector<RouteCorner>& route,
                         float pressWithin = 4.75f, float timeLimit = tuning::sessionTimeLimit);

// The same input at a frame step `factor` times as long: each group of frames becomes one frame with
// the group's first keys and all its turns. Exact for a replay's timeline when `factor` divides its
// three frames per decision (1 or 3).
RouteTimeline coarsenTimeline(const RouteTimeline& timeline, int factor);

// Plays a timeline as it stands through a fresh run; the session as it ended.
SessionState playTimeline(const RouteProblem& problem, const RouteTimeline& timeline);
// The same on a run restarted for it.
SessionState playTimeline(RouteRun& run, const RouteTimeline& timeline);
