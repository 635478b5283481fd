/*
 * Collects the timings of playing frames and turns them into a text report. Running totals give
 * the means, while FrameTimeSummary counts times in buckets whose bounds grow by a constant ratio,
 * so its storage does not grow with the run. recordProcessorTime picks out notable frames and
 * recordLevelDraw then attaches what was drawn, so for one frame they must be called in that
 * order. report only reads what was gathered and adds the optional lines whose samples exist.
 */
#include "app/benchmark.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numeric>

namespace {

// Taken while the program's statics are set up, before main runs.
const std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();

} // namespace

double millisecondsSinceProgramStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - programStart).count();
}

// Processor time adds up over all threads of the process, so it can grow faster than the clock on
// the wall. A reading of 2 s and 500,000,000 ns gives 2500 ms.
double processorMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// Takes its own copy because it sorts; an empty list gives the default stats.
FrameStats computeFrameStats(std::vector<double> milliseconds) {
    FrameStats stats;
    if (milliseconds.empty()) {
        return stats;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t n = milliseconds.size();
    // Nearest rank, always a measured value: of 10 times, 0.95 gives 9.5, rounded up to rank 10,
    // which is index 9. The clamp keeps the rank within 1 to n.
    auto rank = [&](double fraction) {
        const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(n)));
        return milliseconds[std::clamp<std::size_t>(index, 1, n) - 1];
    };
    stats.count = n;
    stats.mean = std::accumulate(milliseconds.begin(), milliseconds.end(), 0.0) / static_cast<double>(n);
    // An even count averages the two middle values: of 4, those at indexes 1 and 2.
    stats.median = n % 2 ? milliseconds[n / 2] : (milliseconds[n / 2 - 1] + milliseconds[n / 2]) / 2.0;
    stats.p95 = rank(0.95);
    stats.p99 = rank(0.99);
    stats.worst = milliseconds.back();
    return stats;
}

// Bucket i runs from smallest * bucketRatio^i up to the next power. Times at or below smallest
// share bucket 0, which also keeps the logarithm from going negative.
std::size_t FrameTimeSummary::bucketOf(double milliseconds) const {
    if (!(milliseconds > smallest)) {
        return 0; // NaN too
    }
    const double index = std::log(milliseconds / smallest) / std::log(bucketRatio);
    // Compared as a double before the cast, since converting an infinite or too large value to an
    // integer is undefined; such times land in the last bucket.
    return index >= static_cast<double>(bucketCount - 1) ? bucketCount - 1 : static_cast<std::size_t>(index);
}

void FrameTimeSummary::add(double milliseconds) {
    ++buckets[bucketOf(milliseconds)];
    // The exact extremes are kept beside the buckets, because valueAtRank clamps its estimate to
    // them.
    if (count == 0 || milliseconds < least) {
        least = milliseconds;
    }
    if (count == 0 || milliseconds > worst) {
        worst = milliseconds;
    }
    ++count;
    sum += milliseconds;
}

// Ranks count from 1. With 3, 0 and 4 times in the first buckets, rank 5 passes sums of 3, 3 and 7
// and stops at bucket 2. The answer is that bucket's middle on the logarithmic scale, smallest *
// bucketRatio^2.5, held between the least and worst times. A single time therefore comes back
// exactly.
double FrameTimeSummary::valueAtRank(std::size_t rank) const {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < bucketCount; ++i) {
        seen += buckets[i];
        if (seen >= rank) {
            const double middle = smallest * std::pow(bucketRatio, static_cast<double>(i) + 0.5);
            return std::clamp(middle, least, worst);
        }
    }
    return worst;
}

// The mean and the worst are exact; the median and percentiles are bucket estimates.
FrameStats FrameTimeSummary::stats() const {
    FrameStats stats;
    if (count == 0) {
        return stats;
    }
    auto rank = [&](double fraction) {
        const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(count)));
        return valueAtRank(std::clamp<std::size_t>(index, 1, count));
    };
    stats.count = count;
    stats.mean = sum / static_cast<double>(count);
    // For 5 times this is rank 3, for 4 the mean of ranks 2 and 3.
    stats.median =
        count % 2 ? valueAtRank(count / 2 + 1) : (valueAtRank(count / 2) + valueAtRank(count / 2 + 1)) / 2.0;
    stats.p95 = rank(0.95);
    stats.p99 = rank(0.99);
    stats.worst = worst;
    return stats;
}

void FrameBenchmark::recordPlayingFrame(double frameMs, double simulationMs, double uniformMs,
                                        double soundMs) {
    frameTimes.add(frameMs);
    simulationTotal += simulationMs;
    uniformTotal += uniformMs;
    soundTotal += soundMs;
    soundWorst = std::max(soundWorst, soundMs);
}

void FrameBenchmark::recordProcessorTime(double milliseconds) {
    // The first reading only opens the span that report divides, so it is kept apart from the
    // latest one.
    if (processorSamples++ == 0) {
        firstProcessorMs = milliseconds;
    }
    lastProcessorMs = milliseconds;
    // Cleared before any offer, so the next recordLevelDraw fills in only the frames noted by this
    // call.
    firstFrame.justEnded = worstFrame.justEnded = worstLaterFrame.justEnded = false;
    if (frameStartKnown) {
        // A start reading serves one frame; without a new one the next call adds no frame time.
        frameStartKnown = false;
        const double frameMs = milliseconds - frameStartProcessorMs;
        frameProcessorTimes.add(frameMs);
        // Never better, so only the very first offer is taken.
        firstFrame.offer(processorSamples, frameMs, false);
        worstFrame.offer(processorSamples, frameMs, frameMs > worstFrame.milliseconds);
        if (frameAfterFirstSecond) {
            worstLaterFrame.offer(processorSamples, frameMs, frameMs > worstLaterFrame.milliseconds);
        }
    }
}

void FrameBenchmark::NotedFrame::offer(std::size_t frame, double ms, bool better) {
    // Number 0 means nothing noted yet, so the first offer is taken whatever its time.
    if (number != 0 && !better) {
        return;
    }
    number = frame;
    milliseconds = ms;
    // The former frame's counts must not stay with the new time; recordLevelDraw supplies the new
    // ones.
    level = {};
    justEnded = true;
}

void FrameBenchmark::recordLevelDraw(std::size_t inView, std::size_t drawn, std::size_t triangles) {
    chunksInView += static_cast<double>(inView);
    chunksDrawn += static_cast<double>(drawn);
    trianglesDrawn += static_cast<double>(triangles);
    ++levelSamples;
    for (NotedFrame* noted : {&firstFrame, &worstFrame, &worstLaterFrame}) {
        if (noted->justEnded) {
            noted->level = {inView, drawn, triangles};
        }
    }
}

void FrameBenchmark::recordPasses(const FramePassTimes& milliseconds) {
    for (std::size_t i = 0; i < framePassCount; ++i) {
        passTotals[i] += milliseconds[i];
    }
    // Counted apart from the playing frames, so that passes measured on only some frames still
    // average correctly.
    ++passSamples;
}

std::string FrameBenchmark::report() const {
    const FrameStats frames = frameTimes.stats();
    // With no frames the totals are divided by 1 instead of 0.
    const double counted = frames.count > 0 ? static_cast<double>(frames.count) : 1.0;
    const double simulation = simulationTotal / counted;
    const double uniforms = uniformTotal / counted;
    FramePassTimes passes{};
    for (std::size_t i = 0; i < framePassCount && passSamples > 0; ++i) {
        passes[i] = passTotals[i] / static_cast<double>(passSamples);
    }
    const auto pass = [&](FramePass which) { return passes[static_cast<std::size_t>(which)]; };
    const double bloomPasses = pass(FramePass::Blur) + pass(FramePass::Compose);
    const double passSum = std::accumulate(passes.begin(), passes.end(), 0.0);

    char text[1536];
    int length = std::snprintf(
        text, sizeof text,
        "Benchmark: start-up %.1f ms (program start to the first frame drawn)\n"
        "Benchmark: %zu playing frames, mean %.2f ms, median %.2f ms, p95 %.2f ms, p99 %.2f ms, "
        "worst %.2f ms\n"
        "Benchmark: outside the GL driver (simulation, particles, uniforms) mean %.2f ms per frame "
        "(simulation %.2f ms, uniforms %.2f ms)",
        startupMs, frames.count, frames.mean, frames.median, frames.p95, frames.p99, frames.worst,
        simulation + uniforms, simulation, uniforms);
    // snprintf returns the length the whole text would have had, or a negative number on failure.
    // Without this check the remaining size could wrap round to a huge value.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof text) {
        // The mixing itself runs on OpenAL's own thread; this is what a frame asks of it.
        if (soundOpened) {
            length += std::snprintf(
                text + length, sizeof text - static_cast<std::size_t>(length),
                "\nBenchmark: sound on the game's thread mean %.3f ms per frame, worst %.3f ms; "
                "opened in %.1f ms after the first frame",
                soundTotal / counted, soundWorst, soundOpenMs);
        } else {
            length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                                    "\nBenchmark: sound off");
        }
    }
    // Checked again because the sound line has moved the end.
    if (passSamples > 0 && length > 0 && static_cast<std::size_t>(length) < sizeof text) {
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length),
                      "\nBenchmark: passes, each finished on its own (%zu sample frames): scene %.2f ms, "
                      "text %.2f ms, minimap %.2f ms, blur %.2f ms, composition %.2f ms; "
                      "the passes take %.2f times the bloom passes alone",
                      passSamples, pass(FramePass::Scene), pass(FramePass::Text), pass(FramePass::Minimap),
                      pass(FramePass::Blur), pass(FramePass::Compose),
                      bloomPasses > 0.0 ? passSum / bloomPasses : 0.0);
    }
    std::string lines = text;
    // Readings bound the spans: 4 of them, from 100 ms to 250 ms, make 3 spans of 50 ms each.
    if (processorSamples > 1) {
        const std::size_t spans = processorSamples - 1;
        std::snprintf(text, sizeof text,
                      "\nBenchmark: processor time (every thread of the game, the renderer's included) "
                      "%.2f ms per playing frame over %zu frames",
                      (lastProcessorMs - firstProcessorMs) / static_cast<double>(spans), spans);
        lines += text;
    }
    if (const FrameStats perFrame = frameProcessorTimes.stats(); perFrame.count > 0) {
        const struct {
            const char* name;
            const NotedFrame& frame;
        } named[] = {{"worst playing frame", worstFrame},
                     {"first playing frame", firstFrame},
                     {"worst playing frame after the run's first second", worstLaterFrame}};
        for (const auto& [name, frame] : named) {
            // A short run may have no frame after its first second, and then that line is left
            // out.
            if (frame.number == 0) {
                continue;
            }
            std::snprintf(text, sizeof text,
                          "\nBenchmark: %s %.2f ms of processor time (frame %zu of %zu; median %.2f ms, %.2f "
                          "times): %zu chunks in view, %zu drawn, %zu triangles",
                          name, frame.milliseconds, frame.number, perFrame.count, perFrame.median,
                          perFrame.median > 0.0 ? frame.milliseconds / perFrame.median : 0.0, frame.level[0],
                          frame.level[1], frame.level[2]);
            lines += text;
        }
    }
    if (levelSamples > 0) {
        const double samples = static_cast<double>(levelSamples);
        std::snprintf(text, sizeof text,
                      "\nBenchmark: level per playing frame: %.1f chunks in view, %.1f drawn (the others "
                      "hidden behind nearer rock), %.0f triangles drawn",
                      chunksInView / samples, chunksDrawn / samples, trianglesDrawn / samples);
        lines += text;
    }
    if (const FrameStats capture = captureTimes.stats(); capture.count > 0) {
        std::snprintf(text, sizeof text,
                      "\nBenchmark: video capture (read-back and pipe) over %zu frames, mean %.2f ms, "
                      "median %.2f ms, p95 %.2f ms, worst %.2f ms per frame",
                      capture.count, capture.mean, capture.median, capture.p95, capture.worst);
        lines += text;
    }
    return lines;
}
