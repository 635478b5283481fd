#include "app/frame_clock.h"

#include <algorithm>

FrameClock FrameClock::fixedStep(double secondsPerFrame) {
    FrameClock clock(nullptr);
    clock.step = secondsPerFrame;
    return clock;
}

void FrameClock::beginFrame() {
    ++frameIndex;
    // Multiplied, not summed, so a long replay does not drift by rounding.
    current = source ? source() : static_cast<double>(frameIndex) * step;
}

float FrameTiming::beginPlayingFrame(double now) {
    const double elapsed = now - lastFrameTime;
    lastFrameTime = now;
    const float dt = elapsed > 0.0 ? static_cast<float>(std::min(elapsed, double{maxFrameTime})) : 0.0f;
    physicsAccumulator += dt;
    return dt;
}

void FrameTiming::countFrame(float dt) {
    ++frameCount;
    if (frameCount % frameRateInterval == 0 && dt > 0.0f) {
        framesPerSecond = 1.0f / dt;
    }
}
