#pragma once

#include "framework/lost_output.h"

// What the exit status of a run must tell besides "the window was closed".

// Exit status when output the player asked for (an input recording, a video, a picture) could not
// be written whole; the line saying why was written when it happened.
constexpr int lostOutputStatus = 3;
