#pragma once

#include "support/level_route.h"

#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <vector>

// Writing input scripts for the real game.

// A window position in the scripts' coordinates: pixels from the top-left corner.
struct WindowPoint {
    double x = 0.0;
    double y = 0.0;
};

// Where to click the screens' buttons in a window of the given size, from the screens' own layout.
// Each point is the whole pixel nearest the centre of the button's label, which is its hit area.
struct ScreenClicks {
    WindowPoint start;
    WindowPoint quit;
    WindowPoint menu;  // won and lost screens
    WindowPoint retry; // won and lost screens
    WindowPoint resume;
    WindowPoint pausedMenu;
};

ScreenClicks screenClicks(int width, int height);

// "click X Y\n"
std::string clickLine(const WindowPoint& point);

// Where the door and the keys of a level file are: the centroids of the meshes named "Door",
// "Key_1" and "Key_2", as the game computes them, keyed "door", "key1" and "key2".
std::map<std::string, glm::vec3> levelTargets(const std::string& colladaPath);

// How a scripted player walks the level's route.
struct RouteWalk {
    double secondsPerFrame = 0.25; // the run's --fixed_dt
    // Metres per second actually covered while W is held: the controller asks for 3.0, and the
    // floor's friction takes a little of every physics step.
    double walkSpeed = 2.918;
    double degreesPerPixel = 0.1; // mouse look
    double startYaw = 0.0;        // degrees; yaw 0 looks along +x, front = (cos yaw, 0, sin yaw)
    // Index of the last waypoint to walk to; the whole route by default.
    std::size_t lastWaypoint = std::numeric_limits<std::size_t>::max();
    // Tap E at each key and hold E at the door.
    bool interact = true;
    // From a key or door waypoint the player steps towards the object (known from levelTargets)
    // until this far from it, horizontally, uses E there, and steps back (keys) with S.
    std::map<std::string, glm::vec3> targets;
    double approachDistance = 2.5;
    // Ends at the last waypoint's object instead: stepped up to lookDistance from it and looking at
    // a point lookAbove over it, so it shows below the middle of the view, clear of the prompts.
    bool lookAtLastTarget = false;
    double lookDistance = 2.0;
    double lookAbove = 0.8;
    double eyeAboveFloor = 3.1;
    // Every pause written as `wait SECONDS` (whole frames of secondsPerFrame) instead of `frames N`,
    // so that any frame step plays the script: one that divides secondsPerFrame exactly, another
    // at most one frame longer per pause.
    bool waitsInSeconds = false;
};

// The script of one walk along the route, starting right after Start was clicked: per segment it
// turns with mouse motion, then holds W for a whole number of frames. Positions are dead-reckoned
// from the whole frames actually walked, so rounding never adds up along the route.
std::string routeScript(const std::vector<RouteWaypoint>& route, const RouteWalk& walk);

// The shipped demo (assets/demos/escape.txt): the walk in game seconds with both keys and the door,
// then two seconds of the won screen; no clicks, the game starts the run itself.
std::string shippedDemo(const std::vector<RouteWaypoint>& route, RouteWalk walk);

// A whole escape as a demo: Start, the walk with both keys and the door, then Menu on the won screen
// and Quit on the title screen, for a window of the given size.
std::string escapeDemo(int width, int height, const std::vector<RouteWaypoint>& route, const RouteWalk& walk);

// The route of the shipped level (tests/data/route.txt); a test fails when it cannot be read.
std::vector<RouteWaypoint> levelRoute();
// The first waypoint of that kind ("key1"); a test fails when there is none.
std::size_t waypointIndex(const std::vector<RouteWaypoint>& route, const std::string& kind);
// That route walked at `secondsPerFrame` per frame, to the shipped level's keys and door.
RouteWalk levelWalk(double secondsPerFrame);
