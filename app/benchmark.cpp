#include "app/benchmark.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

FrameStats computeFrameStats(std::vector<double> milliseconds) {
    FrameStats stats;
    if (milliseconds.empty()) {
        return stats;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t n = milliseconds.size();
    auto rank = [&](double fraction) {
        const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(n)));
        return milliseconds[std::clamp<std::size_t>(index, 1, n) - 1];
    };
    stats.count = n;
    stats.mean = std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0) / static_cast<double>(n);
    stats.median = n % 2 ? milliseconds[n / 2] : (milliseconds[n / 2 - 1] + milliseconds[n / 2]) / 2.0;
    stats.p95 = rank(0.95);
    stats.p99 = rank(0.99);
    stats.worst = milliseconds.back();
    return stats;
}

FrameBenchmark::FrameBenchmark(std::size_t expectedFrames) {
    frameTimes.reserve(expectedFrames);
    simulationTimes.reserve(expectedFrames);
}

void FrameBenchmark::recordPlayingFrame(double frameMs, double simulationMs) {
    frameTimes.push_back(frameMs);
    simulationTimes.push_back(simulationMs);
}

std::string FrameBenchmark::report() const {
    const FrameStats frames = computeFrameStats(frameTimes);
    const FrameStats simulation = computeFrameStats(simulationTimes);
    char text[512];
    std::snprintf(text, sizeof text,
                  "Benchmark: start-up %.1f ms\n"
                  "Benchmark: %zu playing frames, mean %.2f ms, median %.2f ms, p95 %.2f ms, p99 %.2f ms, "
                  "worst %.2f ms\n"
                  "Benchmark: outside the GL driver (simulation, particles, uniforms) mean %.2f ms per frame",
                  startupMs, frames.count, frames.mean, frames.median, frames.p95, frames.p99, frames.worst,
                  simulation.mean);
    return text;
}
