#pragma once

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

class FrameBenchmark {
public:
    // Sized once at start-up so recording never allocates inside the frame loop.
    explicit FrameBenchmark(std::size_t expectedFrames = 1 << 16);

    void recordStartup(double milliseconds) { startupMs = milliseconds; }
    // Whole frame (wall clock) and the part spent in our own code outside the GL driver.
    void recordPlayingFrame(double frameMs, double simulationMs);

    std::string report() const;

private:
    double startupMs = 0.0;
    std::vector<double> frameTimes;
    std::vector<double> simulationTimes;
};
