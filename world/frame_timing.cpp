/*
 * Turns clock readings into bounded frame times, feeds the physics accumulator and refreshes the
 * displayed frame rate.
 */
#include "world/frame_timing.h"

#include <algorithm>

float clampedFrameTime(double elapsed) {
    return elapsed > 0.0 ? static_cast<float>(std::min(elapsed, double{tuning::maxFrameTime})) : 0.0f;
}

float FrameTiming::beginPlayingFrame(double now) {
    const float dt = clampedFrameTime(now - lastFrameTime);
    lastFrameTime = now;
    physicsAccumulator += dt;
    return dt;
}

void FrameTiming::countFrame(float dt) {
    ++frameCount;
    // A 60th frame with dt 0.02 shows 50, its own rate and not an average.
    if (frameCount % frameRateInterval == 0 && dt > 0.0f) {
        framesPerSecond = 1.0f / dt;
    }
}
