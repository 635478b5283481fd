#pragma once

#include "world/tuning.h"

#include <cstdint>

// The game time of a frame that took `elapsed` seconds of clock: clamped to maxFrameTime, and a
// clock that went backwards counts as no time at all.
float clampedFrameTime(double elapsed);

// The frame-to-frame bookkeeping of playing frames: frame time, the physics accumulator and the
// frame-rate display. Pure, so the clamping and stepping rules are tested without a window.
struct FrameTiming {
    static constexpr float fixedTimeStep = tuning::physicsStep;
    static constexpr float maxFrameTime = tuning::maxFrameTime;
    static constexpr std::int64_t frameRateInterval = 60;

    // The clock reading of the previous playing frame. Kept in double: a float clock stops
    // advancing after a few hours of play and would then report frames of zero length.
    double lastFrameTime = 0.0;
    float physicsAccumulator = 0.0f;
    std::int64_t frameCount = 0;
    float framesPerSecond = 0.0f;

    // The clamped time of a playing frame read at `now`; the true reading is kept for the next
    // frame. The clamped time is also added to the accumulator. A clock that went backwards
    // counts as no time at all.
    float beginPlayingFrame(double now);

    // Counts the frame; every 60th frame shows 1 / dt. A frame of zero length keeps the previous
    // value instead of an infinite one.
    void countFrame(float dt);

    // Takes every whole fixed step out of the accumulator, calling step(fixedTimeStep) for each.
    // Returns how many steps ran.
    template <class Step> int runPhysicsSteps(Step&& step) {
        int steps = 0;
        while (physicsAccumulator >= fixedTimeStep) {
            step(fixedTimeStep);
            physicsAccumulator -= fixedTimeStep;
            ++steps;
        }
        return steps;
    }
};
