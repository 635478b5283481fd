#include "level/route_replay.h"

#include "world/angles.h"
#include "world/frame_steps.h"
#include "world/world.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double settleSeconds = 0.5;  // the capsule drops onto the floor before walking
constexpr float arrivedMetres = 0.35f; // a waypoint this close is reached
constexpr float passedMetres = 1.0f;   // ... and one walked past within this, too
constexpr float turnInPlaceDegrees = 45.0f;
constexpr float turnDeadbandDegrees = 1.0f; // smaller errors are left for the next look
constexpr double nudgeAfterSeconds = 1.0;   // little progress: try a jump
constexpr double stuckAfterSeconds = 4.0;   // no progress at all: the route cannot be walked
constexpr float progressMetres = 0.3f;
constexpr double stopWaitSeconds = 2.0;
constexpr std::size_t tailFrames = 30;

float horizontalDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

const char* stopLabel(RouteStop stop) {
    switch (stop) {
    case RouteStop::Key1:
        return "key 1";
    case RouteStop::Key2:
        return "key 2";
    default:
        return "the door";
    }
}

bool stopDone(RouteStop stop, const SessionState& session) {
    switch (stop) {
    case RouteStop::Key1:
        return session.key1Collected;
    case RouteStop::Key2:
        return session.key2Collected;
    case RouteStop::Door:
        return session.gameState == GameState::Won;
    default:
        return true;
    }
}

// The first stop at or after `index`.
RouteStop nextStop(const std::vector<RouteCorner>& route, std::size_t index) {
    for (; index < route.size(); ++index) {
        if (route[index].kind != RouteStop::Walk) {
            return route[index].kind;
        }
    }
    return RouteStop::Door;
}

glm::vec3 objectOf(RouteStop stop, const RouteProblem& problem) {
    return stop == RouteStop::Key1 ? problem.key1 : stop == RouteStop::Key2 ? problem.key2 : problem.door;
}

std::string placeText(const glm::vec3& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return text;
}

} // namespace

RouteRun::RouteRun(const RouteProblem& problem, double stepSeconds)
    : world(std::make_unique<World>()), stepSeconds(stepSeconds) {
    if (!world->physics.addStaticMesh(problem.positions, problem.indices)) {
        failure = "the level's triangles cannot be a collider";
        return;
    }
    world->playerBody =
        world->physics.createPlayer(problem.spawn, glm::angleAxis(tuning::playerUpright, glm::vec3(0, 0, 1)),
                                    tuning::playerRadius, tuning::playerHalfHeight);
    Model& cave = world->cave;
    cave.doorPosition = problem.door;
    cave.key1Position = problem.key1;
    cave.key2Position = problem.key2;
    cave.hasDoor = cave.hasKey1 = cave.hasKey2 = true;
    spawn = problem.spawn;
    spawnYaw = problem.spawnYaw;
    restart(stepSeconds);
}

bool RouteRun::addSolid(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices) {
    if (indices.empty() || !failure.empty()) {
        return failure.empty();
    }
    if (!world->physics.addStaticMesh(positions, indices)) {
        failure = "the level's added triangles cannot be a collider";
        return false;
    }
    return true;
}

void RouteRun::restart(double newStepSeconds) {
    stepSeconds = newStepSeconds;
    frames = 0;
    cursorX = 0.0;
    input = InputState{};
    timing = FrameTiming{};
    log.str("");
    world->player = PlayerState{};
    // The run starts as Start starts one, at this level's spawn and facing.
    LookSettings look;
    look.yaw = spawnYaw;
    WorldReset reset = beginEscape(state, look);
    reset.playerStart = spawn;
    resetWorld(reset, world->cave, world->playerBody, world->player);
    applyLook(world->player, look);
}

RouteRun::~RouteRun() = default;

glm::vec3 RouteRun::bodyPosition() const {
    return world->playerBody.getPosition();
}

float RouteRun::yaw() const {
    return world->player.yaw;
}

glm::vec3 RouteRun::reachPoint() const {
    return interactionPoint(world->player);
}

void RouteRun::step(const RouteInputStep& in) {
    if (!failure.empty()) {
        return;
    }
    // As the key callbacks do: holding a key holds its flag, letting Space go arms the next jump.
    input.moveForward = in.forward;
    input.moveBackward = in.backward;
    input.moveLeft = in.left;
    input.moveRight = in.right;
    if (input.jumpHeld && !in.jump) {
        input.jumpUsed = false;
    }
    input.jumpHeld = in.jump;
    input.interactHeld = in.interact;
    cursorX += in.turnPixels;
    input.cursorX = cursorX;
    ++frames;
    stepPlaying(*world, state, input, timing, static_cast<double>(frames) * stepSeconds, log);
    endFrameInput(input);
}

ReplayResult replayRoute(const RouteProblem& problem, const std::vector<RouteCorner>& route,
                         float pressWithin, float timeLimit) {
    RouteRun run(problem);
    return replayRoute(run, problem, route, pressWithin, timeLimit);
}

ReplayResult replayRoute(RouteRun& run, const RouteProblem& problem, const std::vector<RouteCorner>& route,
                         float pressWithin, float timeLimit) {
    ReplayResult result;
    if (!run.error().empty()) {
        result.reason = run.error();
        return result;
    }
    if (route.size() < 2) {
        result.reason = "the route has no way to walk";
        return result;
    }
    RouteTimeline& timeline = result.timeline;
    const float degreesPerPixel = timeline.degreesPerPixel;
    // The capsule's centre stands this high over the floor the route is drawn on.
    const float standing = tuning::playerRadius + tuning::playerHalfHeight;

    std::size_t next = 1;
    bool interactedLastTime = false;
    bool wantedKeyBefore = false;
    bool wantedDoorBefore = false;
    double arrivedAt = -1.0;
    glm::vec3 progressMark = run.bodyPosition();
    double progressTime = 0.0;
    bool nudged = false;

    while (run.session().gameState == GameState::Playing && run.seconds() < timeLimit) {
        RouteInputStep decision;
        const glm::vec3 body = run.bodyPosition();
        const glm::vec3 feet = body - glm::vec3(0.0f, standing, 0.0f);
        const SessionState& session = run.session();
        const double now = run.seconds();

        if (now >= settleSeconds) {
            // Walk past reached turns, and past stops whose object is already taken.
            while (next < route.size()) {
                const RouteCorner& target = route[next];
                const float distance = horizontalDistance(feet, target.floor);
                const glm::vec3 incoming = target.floor - route[next - 1].floor;
                const bool passed = glm::dot(glm::vec2(feet.x - target.floor.x, feet.z - target.floor.z),
                                             glm::vec2(incoming.x, incoming.z)) > 0.0f;
                const bool reached = distance < arrivedMetres || (passed && distance < passedMetres);
                if (!reached || (target.kind != RouteStop::Walk && !stopDone(target.kind, session))) {
                    break;
                }
                ++next;
                arrivedAt = -1.0;
            }
            const std::size_t aim = next < route.size() ? next : route.size() - 1;
            const RouteCorner& target = route[aim];
            const glm::vec3 eye = run.reachPoint();
            const auto within = [&](const glm::vec3& object) {
                return glm::length(eye - object) <= pressWithin;
            };
            // At a stop the replay waits while E does its work; a stop whose object is still a
            // little too far is walked on towards the object itself.
            glm::vec3 heading = target.floor;
            bool waiting = next >= route.size();
            if (!waiting && target.kind != RouteStop::Walk &&
                (arrivedAt >= 0.0 || horizontalDistance(feet, target.floor) < arrivedMetres)) {
                if (arrivedAt < 0.0) {
                    arrivedAt = now;
                }
                const glm::vec3 object = objectOf(target.kind, problem);
                waiting = within(object);
                heading = object;
            }
            if (arrivedAt >= 0.0 && now - arrivedAt > stopWaitSeconds) {
                const glm::vec3 object = objectOf(target.kind, problem);
                char distance[48];
                std::snprintf(distance, sizeof distance, ": the eye stays %.2f m from it",
                              static_cast<double>(glm::length(eye - object)));
                result.reason =
                    "replay at " + placeText(feet) + " could not reach " + stopLabel(target.kind) + distance;
                break;
            }

            // E only once the eye was within reach at the last decision too: the game's reach flags
            // are a frame old, and a frame at the coarse step is a whole decision. A key takes a fresh
            // press each time; the door opens to E held.
            const bool wantsKey = (!session.key1Collected && within(problem.key1)) ||
                                  (!session.key2Collected && within(problem.key2));
            const bool wantsDoor = session.keyCount >= 2 && within(problem.door);
            if (wantsDoor && wantedDoorBefore) {
                decision.interact = true;
            } else if (wantsKey && wantedKeyBefore) {
                decision.interact = !interactedLastTime;
            }
            wantedKeyBefore = wantsKey;
            wantedDoorBefore = wantsDoor;
            interactedLastTime = decision.interact;

            const float desired = std::atan2(heading.z - feet.z, heading.x - feet.x) * 57.29578f;
            const float turn = wrapDegrees(desired - run.yaw());
            if (!waiting && std::fabs(turn) > turnDeadbandDegrees) {
                decision.turnPixels = static_cast<std::int32_t>(std::lround(turn / degreesPerPixel));
            }
            decision.forward = !waiting && std::fabs(turn) < turnInPlaceDegrees;

            if (waiting || horizontalDistance(body, progressMark) > progressMetres) {
                progressMark = body;
                progressTime = now;
                nudged = false;
            } else if (now - progressTime > stuckAfterSeconds) {
                result.reason = "replay stuck at " + placeText(feet) + " on the way to " +
                                stopLabel(nextStop(route, next));
                break;
            } else if (!nudged && now - progressTime > nudgeAfterSeconds) {
                decision.jump = true;
                nudged = true;
            }
        }

        for (int frame = 0; frame < replayFramesPerDecision; ++frame) {
            RouteInputStep held = decision;
            // The turn comes in the group's last frame: its walk is on the old heading in every frame
            // of the group, as in the one frame that stands for the group at a step of 1/20 s.
            if (frame + 1 < replayFramesPerDecision) {
                held.turnPixels = 0;
            }
            timeline.steps.push_back(held);
            run.step(held);
            if (run.session().gameState != GameState::Playing) {
                break;
            }
        }
    }
    result.end = run.bodyPosition() - glm::vec3(0.0f, standing, 0.0f);
    result.seconds = run.seconds();
    result.won = run.session().gameState == GameState::Won && run.session().keyCount == 2;
    if (result.won) {
        // E stays held a little past the door, for a run at another step that gets there a frame late.
        RouteInputStep holdE;
        holdE.interact = true;
        timeline.steps.insert(timeline.steps.end(), tailFrames, holdE);
    }
    if (!result.won && result.reason.empty()) {
        result.reason = run.session().gameState == GameState::Lost || run.seconds() >= timeLimit
                            ? "replay ran out of time at " + placeText(result.end)
                            : "replay ended without escaping at " + placeText(result.end);
    }
    return result;
}

SessionState playTimeline(const RouteProblem& problem, const RouteTimeline& timeline) {
    RouteRun run(problem, timeline.stepSeconds);
    return playTimeline(run, timeline);
}

SessionState playTimeline(RouteRun& run, const RouteTimeline& timeline) {
    run.restart(timeline.stepSeconds);
    for (const RouteInputStep& step : timeline.steps) {
        if (run.session().gameState != GameState::Playing) {
            break;
        }
        run.step(step);
    }
    return run.session();
}

RouteTimeline coarsenTimeline(const RouteTimeline& timeline, int factor) {
    RouteTimeline coarse = timeline;
    if (factor <= 1) {
        return coarse;
    }
    coarse.stepSeconds = timeline.stepSeconds * factor;
    coarse.steps.clear();
    for (std::size_t i = 0; i < timeline.steps.size(); i += static_cast<std::size_t>(factor)) {
        RouteInputStep step = timeline.steps[i];
        for (std::size_t k = i + 1; k < std::min(timeline.steps.size(), i + factor); ++k) {
            step.turnPixels += timeline.steps[k].turnPixels;
        }
        coarse.steps.push_back(step);
    }
    return coarse;
}
