#pragma once

#include "world/frame_timing.h"

#include <cstdint>

// The one place where wall-clock time becomes game time. A normal run reads the window system's
// clock once per frame; a replay advances by a fixed step per frame instead, so a script plays out
// the same way on any machine however slow its frames are.
class FrameClock {
public:
    using TimeSource = double (*)();

    // Reads `source` (seconds) at the start of every frame.
    explicit FrameClock(TimeSource source) : source(source) {}
    // Advances by exactly `secondsPerFrame` every frame; the first frame reads secondsPerFrame.
    // `wall`, when given, is read alongside for the player's time (see playerNow).
    static FrameClock fixedStep(double secondsPerFrame, TimeSource wall = nullptr);

    // Once per pass of the frame loop, before the frame's input is handled.
    void beginFrame();

    // The game time of the current frame, in seconds.
    double now() const { return current; }
    bool isFixed() const { return source == nullptr; }
    std::int64_t frames() const { return frameIndex; }

    // The player's own time in this frame, for what waits on the player (the title's idle time).
    // At a fixed step frames come at any rate (hundreds a second on a still screen), so this is
    // the wall clock; once a script plays the player it is the game time, so a replay stays the
    // same on any machine.
    double playerNow() const { return scripted || wall == nullptr ? current : wallCurrent; }
    void followScript() { scripted = true; }

private:
    TimeSource source = nullptr;
    TimeSource wall = nullptr;
    double step = 0.0;
    std::int64_t frameIndex = 0;
    double current = 0.0;
    double wallCurrent = 0.0;
    bool scripted = false;
};
