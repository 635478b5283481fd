#pragma once

#include "level/route_replay.h"

#include <string>

// The replayed input of a proven route as a demo file: waits in game seconds, the run's keys and
// the mouse's turns only, so `pellix --demo` plays the escape (at --fixed_dt 0.05 as well as at the
// proof's own 1/60 s). `title` becomes the first comment line. A cave other than the shipped one is
// named in the header (`seed N`), so the demo alone plays it.
std::string routeDemoText(const RouteTimeline& timeline, const std::string& title, std::uint32_t seed = 0);
