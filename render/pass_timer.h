#pragma once

#include <GL/glew.h>

#include <array>
#include <chrono>
#include <cstddef>

// The GPU passes of a playing frame, timed one by one on benchmark sample frames.
enum class FramePass { Scene, Text, Minimap, Blur, Compose, Count };
constexpr std::size_t framePassCount = static_cast<std::size_t>(FramePass::Count);
using FramePassTimes = std::array<double, framePassCount>;

// Measures one stretch of our own code.
class Stopwatch {
public:
    Stopwatch() : started(std::chrono::steady_clock::now()) {}
    double milliseconds() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }

private:
    std::chrono::steady_clock::time_point started;
};

// Times the GPU passes of a benchmark sample frame: each pass is finished before and after it, so its
// time is its own. Does nothing on ordinary frames.
class PassTimer {
public:
    explicit PassTimer(bool active) : active(active) {}

    void begin() {
        if (active) {
            glFinish();
            started = std::chrono::steady_clock::now();
        }
    }
    void end(FramePass pass) {
        if (active) {
            glFinish();
            times[static_cast<std::size_t>(pass)] +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        }
    }
    const FramePassTimes& result() const { return times; }

private:
    bool active;
    std::chrono::steady_clock::time_point started;
    FramePassTimes times{};
};
