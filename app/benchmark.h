#pragma once

#include "render/pass_timer.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Frame-time figures for --benchmark: our timedemo when combined with a script and --fixed_dt.
struct FrameStats {
    std::size_t count = 0;
    double mean = 0.0;
    double median = 0.0;
    double p95 = 0.0;
    double p99 = 0.0;
    double worst = 0.0;
};

// Percentiles by the nearest-rank rule on the sorted samples; empty input gives all zeros.
FrameStats computeFrameStats(std::vector<double> milliseconds);

// Milliseconds on a monotonic clock, counted from the start of the program.
double millisecondsSinceProgramStart();

class FrameBenchmark {
public:
    // Sized once at start-up so recording never allocates inside the frame loop; frames beyond
    // the capacity are counted but not kept.
    explicit FrameBenchmark(std::size_t expectedFrames = 1 << 17);

    void recordStartup(double milliseconds) { startupMs = milliseconds; }
    // Whole frame (wall clock, one frame start to the next) and the parts spent in our own code
    // outside the GL driver: simulation (rules, player, camera, particles, physics) and the uniform
    // uploads.
    void recordPlayingFrame(double frameMs, double simulationMs, double uniformMs);
    // One sample frame whose passes were each finished before the next began.
    void recordPasses(const FramePassTimes& milliseconds);

    std::string report() const;

private:
    double startupMs = 0.0;
    std::size_t droppedFrames = 0;
    std::vector<double> frameTimes;
    std::vector<double> simulationTimes;
    std::vector<double> uniformTimes;
    FramePassTimes passTotals{};
    std::size_t passSamples = 0;
};
