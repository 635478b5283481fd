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
    static FrameClock fixedStep(double secondsPerFrame);

    // Once per pass of the frame loop, before the frame's input is handled.
    void beginFrame();

    // The game time of the current frame, in seconds.
    double now() const { return current; }
    bool isFixed() const { return source == nullptr; }
    std::int64_t frames() const { return frameIndex; }

private:
    TimeSource source = nullptr;
    double step = 0.0;
    std::int64_t frameIndex = 0;
    double current = 0.0;
};
