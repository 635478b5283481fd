#include "app/frame_clock.h"

FrameClock FrameClock::fixedStep(double secondsPerFrame, TimeSource wall) {
    FrameClock clock(nullptr);
    clock.step = secondsPerFrame;
    clock.wall = wall;
    return clock;
}

void FrameClock::beginFrame() {
    ++frameIndex;
    // Multiplied, not summed, so a long replay does not drift by rounding.
    current = source ? source() : static_cast<double>(frameIndex) * step;
    if (wall) {
        wallCurrent = wall();
    }
}
