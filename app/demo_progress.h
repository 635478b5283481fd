#pragma once

#include <array>
#include <cstdint>
#include <string>

// What a demo played with --demo shows on standard output: a progress bar while it plays and one
// line at its end. Pure text; the game hands in the counts and the wall-clock seconds.

// The frames a demo of `demoSeconds` takes at a fixed step: the first frame, then one per step
// until the last wait is over. Beyond any count a run could reach it stops at maxDemoFrames.
constexpr std::int64_t maxDemoFrames = std::int64_t{1} << 50;
std::int64_t demoFrames(double demoSeconds, double secondsPerFrame);

// Once a demo's run is over (escaped or lost) its end screen shows for this long in game seconds,
// then the game ends, whatever the demo still waits for: a demo longer than its run ends with it.
constexpr double demoEndScreenSeconds = 3.0;

// The frames a demo plays at a fixed step: its own length, or at most its run (the time limit in
// play time, which counts at most maxFrameTime a frame) and the end screen after it.
std::int64_t demoFrameTotal(double demoSeconds, double secondsPerFrame, double timeLimit,
                            double maxFrameTime);

// When the run of a --demo is over: once per frame with the game clock and whether the run still
// goes on (playing or paused). True from the frame its end screen has shown demoEndScreenSeconds.
class DemoEnding {
public:
    bool update(double now, bool runGoesOn);

private:
    bool over = false;
    double overSince = 0.0;
};

// The wall-clock seconds still to go, from the pace so far; negative while too little has run to
// tell (the first frames include the start-up's warm-up).
double estimateSecondsLeft(std::int64_t done, std::int64_t total, double wallSeconds);

// A line of fixed size, so drawing it every few frames allocates nothing.
using ProgressText = std::array<char, 112>;

// "[######------------------] 412/1266 frames  32 %  about 1 min 05 s left" (or "about 42 s left",
// "estimating the time left" while the estimate is negative).
ProgressText progressLine(std::int64_t done, std::int64_t total, double secondsLeft);

// When to show the progress: on a terminal the bar is redrawn in place (with '\r') at most every
// `terminalInterval` seconds; elsewhere (a log, a pipe) one plain line each tenth of the way.
class ProgressPacer {
public:
    static constexpr double terminalInterval = 0.25;

    explicit ProgressPacer(bool terminal) : terminal(terminal) {}
    bool due(std::int64_t done, std::int64_t total, double wallSeconds);
    bool onTerminal() const { return terminal; }

private:
    bool terminal;
    double lastShown = -1.0;
    std::int64_t lastTenth = 0;
};

// How a demo's run ended, for its summary line.
struct DemoOutcome {
    bool escaped = false;
    float playTime = 0.0f; // game seconds of the run (up to the escape)
    int keyCount = 0;
    const char* state = ""; // the state the game ended in
};

// "Escaped in 84.3 s with 2 keys." or, with a video, "Escaped in 84.3 s with 2 keys — watch FILE";
// a run that did not escape: "The demo did not escape: 1 key in 84.3 s, state Playing."
std::string demoSummary(const DemoOutcome& outcome, const std::string& videoPath = "");
