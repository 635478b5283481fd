#pragma once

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

// The frame-to-frame bookkeeping of playing frames: frame time, the physics accumulator and the
// frame-rate display. Pure, so the clamping and stepping rules are tested without a window.
struct FrameTiming {
    static constexpr float fixedTimeStep = 1.0f / 60.0f;
    // A stall (a screen, a dragged window) never counts as more than this much play.
    static constexpr float maxFrameTime = 0.25f;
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
