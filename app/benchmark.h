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

// The same figures over a run of any length in fixed memory, so a long run never grows it: count,
// mean and worst exactly; median and percentiles (nearest rank) from a histogram whose buckets
// are 1 % wide, so each is within half a per cent of the exact one (clamped to the range seen).
// Covers 1 microsecond to a day; anything outside counts in the end buckets.
class FrameTimeSummary {
public:
    void add(double milliseconds);
    FrameStats stats() const;

private:
    static constexpr double smallest = 0.001; // ms
    static constexpr double bucketRatio = 1.01;
    static constexpr std::size_t bucketCount = 2600; // 0.001 ms * 1.01^2600 is about two days

    std::size_t bucketOf(double milliseconds) const;
    // The sample of the given 1-based rank, as the middle of its bucket.
    double valueAtRank(std::size_t rank) const;

    std::array<std::size_t, bucketCount> buckets{};
    std::size_t count = 0;
    double sum = 0.0;
    double least = 0.0;
    double worst = 0.0;
};

// Milliseconds on a monotonic clock, counted from the start of the program.
double millisecondsSinceProgramStart();
// Processor time the whole process has used (every thread: a software renderer's too), in ms.
double processorMilliseconds();

// Nothing here grows with the run: it never allocates inside the frame loop and a run of hours
// costs what a run of seconds does.
class FrameBenchmark {
public:
    void recordStartup(double milliseconds) { startupMs = milliseconds; }
    // Whole frame (wall clock, one frame start to the next) and the parts spent in our own code
    // outside the GL driver: simulation (rules, player, camera, particles, physics, sound) and the
    // uniform uploads; the sound's share of the simulation on its own.
    void recordPlayingFrame(double frameMs, double simulationMs, double uniformMs, double soundMs);
    // Opening the sound device and loading the sounds, after the first frame; `opened` false when
    // the sound is off.
    void recordSoundOpen(double milliseconds, bool opened) {
        soundOpenMs = milliseconds;
        soundOpened = opened;
    }
    // The process's processor time at the end of each playing frame: unlike the wall clock, a frame's
    // share of it hardly moves when other programs load the machine.
    void recordProcessorTime(double milliseconds);
    // The process's processor time as a playing frame begins, and how far into the run (game
    // seconds) it is: with the processor time at its end, the frame's own cost, so the first frame,
    // the worst and the worst after the run's first second can be named with what they drew.
    void notePlayingFrameStart(double milliseconds, double runSeconds = 0.0) {
        frameStartProcessorMs = milliseconds;
        frameStartKnown = true;
        frameAfterFirstSecond = runSeconds >= 1.0;
    }
    // A playing frame's level chunks in view (inside the frustum), those drawn (the rest lay behind
    // nearer rock) and the level's triangles drawn.
    void recordLevelDraw(std::size_t inView, std::size_t drawn, std::size_t triangles);
    // One sample frame whose passes were each finished before the next began.
    void recordPasses(const FramePassTimes& milliseconds);

    // The time one frame of --record_video took: the read-back started and the previous frame
    // written to ffmpeg's pipe (which waits while ffmpeg is behind).
    void recordCapture(double milliseconds) { captureTimes.add(milliseconds); }
    std::string report() const;

private:
    double startupMs = 0.0;
    FrameTimeSummary frameTimes;
    double simulationTotal = 0.0;
    double uniformTotal = 0.0;
    double soundTotal = 0.0;
    double soundWorst = 0.0;
    double soundOpenMs = 0.0;
    bool soundOpened = false;
    FramePassTimes passTotals{};
    std::size_t passSamples = 0;
    FrameTimeSummary captureTimes;
    double chunksInView = 0.0;
    double chunksDrawn = 0.0;
    double trianglesDrawn = 0.0;
    std::size_t levelSamples = 0;
    double firstProcessorMs = 0.0;
    double lastProcessorMs = 0.0;
    std::size_t processorSamples = 0;
    double frameStartProcessorMs = 0.0;
    bool frameStartKnown = false;
    FrameTimeSummary frameProcessorTimes;
    bool frameAfterFirstSecond = false;
    // A playing frame named in the report: its number (from 1), processor time and level drawn.
    struct NotedFrame {
        std::size_t number = 0;
        double milliseconds = 0.0;
        std::array<std::size_t, 3> level{};
        bool justEnded = false;
        // Takes the frame that just ended when `better` says so (or none is held yet).
        void offer(std::size_t frame, double ms, bool better);
    };
    NotedFrame firstFrame;
    NotedFrame worstFrame;
    NotedFrame worstLaterFrame; // the worst after the run's first second
};
