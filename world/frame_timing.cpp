#include "world/frame_timing.h"

#include <algorithm>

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
