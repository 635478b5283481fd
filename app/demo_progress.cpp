/*
 * Turns a demo's length and fixed step into a frame count, and that count into progress text, a
 * time estimate and a closing line. The frame totals come first: the same total then feeds the
 * estimate, the bar and the pacer, which decides whether a line is due. The functions keep no
 * state. Only the pacer and the ending remember earlier calls, so both expect to be called in
 * frame order.
 */
#include "app/demo_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::int64_t demoFrames(double demoSeconds, double secondsPerFrame) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(secondsPerFrame > 0.0)) {
        return 0;
    }
    // A wait that ends within a microsecond of a frame ends on that frame.
    const double steps = std::ceil(std::max(0.0, demoSeconds - 1e-6) / secondsPerFrame);
    // Tested before the conversion, which is undefined for a count beyond the integer's range.
    if (!(steps < static_cast<double>(maxDemoFrames))) {
        return maxDemoFrames;
    }
    // The 1 is the first frame: 1 s at 0.25 s a step gives 4 steps, so 5 frames.
    return 1 + static_cast<std::int64_t>(steps);
}

std::int64_t demoFrameTotal(double demoSeconds, double secondsPerFrame, double timeLimit,
                            double maxFrameTime) {
    const std::int64_t demo = demoFrames(demoSeconds, secondsPerFrame);
    if (!(secondsPerFrame > 0.0)) {
        return demo;
    }
    // Play time advances by at most maxFrameTime a frame, so a longer step needs more frames to
    // reach the limit than its length suggests.
    const std::int64_t run = demoFrames(timeLimit, std::min(secondsPerFrame, maxFrameTime));
    const std::int64_t endScreen = demoFrames(demoEndScreenSeconds, secondsPerFrame);
    // The run's last frame is the one before the end screen's first.
    return std::min(demo, run + endScreen - 1);
}

bool DemoEnding::update(double now, bool runGoesOn) {
    // Forgetting the end here makes a later end start its wait afresh.
    if (runGoesOn) {
        over = false;
        return false;
    }
    if (!over) {
        over = true;
        overSince = now;
    }
    // The same microsecond as a wait's end: the frame the end screen's time is up ends the game.
    return now - overSince + 1e-6 >= demoEndScreenSeconds;
}

double estimateSecondsLeft(std::int64_t done, std::int64_t total, double wallSeconds) {
    // Under a twentieth of the way, or two seconds, the pace is still the start-up's.
    if (done <= 0 || total <= 0 || done * 20 < total || wallSeconds < 2.0) {
        return -1.0;
    }
    // 100 of 500 frames in 10 s is 0.1 s a frame, so 40 s for the other 400.
    return wallSeconds / static_cast<double>(done) *
           static_cast<double>(std::max<std::int64_t>(0, total - done));
}

ProgressText progressLine(std::int64_t done, std::int64_t total, double secondsLeft) {
    constexpr int barWidth = 24;
    // At least 1, because the bar and the percentage divide by it.
    total = std::max<std::int64_t>(total, 1);
    done = std::clamp<std::int64_t>(done, 0, total);
    const int filled = static_cast<int>(done * barWidth / total);
    char bar[barWidth + 1];
    for (int i = 0; i < barWidth; ++i) {
        bar[i] = i < filled ? '#' : '-';
    }
    bar[barWidth] = '\0';
    char left[48] = "estimating the time left";
    if (secondsLeft >= 0.0) {
        // Rounded before the split, so 59.6 s reads "1 min 00 s" and never "60 s".
        const long whole = std::lround(secondsLeft);
        if (whole < 60) {
            std::snprintf(left, sizeof left, "about %ld s left", whole);
        } else {
            std::snprintf(left, sizeof left, "about %ld min %02ld s left", whole / 60, whole % 60);
        }
    }
    ProgressText line{};
    std::snprintf(line.data(), line.size(), "[%s] %lld/%lld frames %3d %%  %s", bar,
                  static_cast<long long>(done), static_cast<long long>(total),
                  static_cast<int>(done * 100 / total), left);
    return line;
}

bool ProgressPacer::due(std::int64_t done, std::int64_t total, double wallSeconds) {
    if (terminal) {
        // The negative start value lets the first call through, and a finished count ignores the
        // interval.
        if (lastShown >= 0.0 && wallSeconds - lastShown < terminalInterval && done < total) {
            return false;
        }
        lastShown = wallSeconds;
        return true;
    }
    const std::int64_t tenth = total > 0 ? std::clamp<std::int64_t>(done * 10 / total, 0, 10) : 0;
    // Tenth 0 prints nothing, and a jump over several tenths prints one line.
    if (tenth <= lastTenth) {
        return false;
    }
    lastTenth = tenth;
    return true;
}

std::string demoSummary(const DemoOutcome& outcome, const std::string& videoPath) {
    char line[160];
    const char* keys = outcome.keyCount == 1 ? "key" : "keys";
    if (outcome.escaped) {
        std::snprintf(line, sizeof line, "Escaped in %.1f s with %d %s",
                      static_cast<double>(outcome.playTime), outcome.keyCount, keys);
        // The path is joined outside the fixed buffer, so a long one is not cut.
        return videoPath.empty() ? std::string(line) + "." : std::string(line) + " \u2014 watch " + videoPath;
    }
    std::snprintf(line, sizeof line, "The demo did not escape: %d %s in %.1f s, state %s.", outcome.keyCount,
                  keys, static_cast<double>(outcome.playTime), outcome.state);
    return line;
}
