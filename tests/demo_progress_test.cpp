// The text a demo shows while it plays and when it ends, without a window.

#include "app/demo_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DemoProgress, FramesOfADemoAtAFixedStep) {
    const struct {
        double seconds;
        double step;
        std::int64_t frames;
    } cases[] = {
        {0.0, 0.25, 1},
        {1.0, 0.25, 5},
        {1.1, 0.25, 6},
        {86.25, 1.0 / 15.0, 1295},
        {86.25, 0.25, 346},
        {5.0, 0.0, 0},
        // Beyond any count (the sum of many long waits at the smallest step): the largest count,
        // not a conversion of a number the integer cannot hold.
        {1e300, 0.25, maxDemoFrames},
        {1e12, 1e-6, maxDemoFrames},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demoFrames(c.seconds, c.step), c.frames) << c.seconds << " s at " << c.step;
    }
}

// A demo plays its waits, or its run (180 s of play, at most 0.25 s of it a frame) and 3 s of end
// screen, whichever is less.
TEST(DemoProgress, ADemoLongerThanItsRunCountsTheRunsFrames) {
    const struct {
        double seconds;
        double step;
        std::int64_t frames;
    } cases[] = {
        {86.25, 0.25, 346},                   // the shipped escape: its own length
        {86400.0, 0.25, 720 + 1 + 12},        // a day's wait: the run, the end screen's first frame, 3 s
        {86400.0, 1.0 / 15.0, 2700 + 1 + 45}, //
        {86400.0, 1.0, 720 + 1 + 3},          // each frame counts only 0.25 s of play
        {183.0, 0.25, 733},                   // as long as the run and its end screen
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demoFrameTotal(c.seconds, c.step, 180.0, 0.25), c.frames)
            << c.seconds << " s at " << c.step;
    }
}

// Frames of a --demo, with the game clock and whether its run still goes on.
TEST(DemoProgress, ADemoEndsItsEndScreenAfterThreeSeconds) {
    const struct {
        double now;
        bool runGoesOn;
        bool ends;
    } frames[] = {
        {0.25, true, false},   {180.0, true, false},  {180.25, false, false}, // lost
        {183.0, false, false}, {183.25, false, true},                         // 3 s of the lost screen
    };
    DemoEnding ending;
    for (const auto& frame : frames) {
        EXPECT_EQ(ending.update(frame.now, frame.runGoesOn), frame.ends) << frame.now;
    }
}

TEST(DemoProgress, TheTimeLeftFollowsThePaceOnceItCanBeTold) {
    const struct {
        std::int64_t done, total;
        double wall;
        double left; // negative: not yet told
    } cases[] = {
        {0, 100, 5.0, -1.0},   // nothing done
        {4, 100, 5.0, -1.0},   // under a twentieth of the way
        {50, 100, 1.0, -1.0},  // under two seconds
        {50, 100, 10.0, 10.0}, // half way in 10 s
        {25, 100, 10.0, 30.0}, //
        {100, 100, 40.0, 0.0}, // done
        {120, 100, 40.0, 0.0}, // the closing frame past the count
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(estimateSecondsLeft(c.done, c.total, c.wall), c.left) << c.done << "/" << c.total;
    }
}

TEST(DemoProgress, TheBarShowsFramesPercentAndTimeLeft) {
    const struct {
        std::int64_t done, total;
        double left;
        const char* line;
    } cases[] = {
        {0, 1266, -1.0, "[------------------------] 0/1266 frames   0 %  estimating the time left"},
        {412, 1266, 65.4, "[#######-----------------] 412/1266 frames  32 %  about 1 min 05 s left"},
        {1200, 1266, 3.6, "[######################--] 1200/1266 frames  94 %  about 4 s left"},
        {1266, 1266, 0.0, "[########################] 1266/1266 frames 100 %  about 0 s left"},
        {1300, 1266, 0.0, "[########################] 1266/1266 frames 100 %  about 0 s left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(progressLine(c.done, c.total, c.left).data()), c.line);
    }
}

TEST(DemoProgress, ATerminalIsRedrawnEveryQuarterSecondALogEveryTenth) {
    ProgressPacer terminal(true);
    EXPECT_TRUE(terminal.due(1, 100, 0.0));
    EXPECT_FALSE(terminal.due(2, 100, 0.1));
    EXPECT_TRUE(terminal.due(3, 100, 0.3));
    EXPECT_TRUE(terminal.due(100, 100, 0.35)) << "the last frame always shows";

    ProgressPacer log(false);
    std::string shown;
    for (std::int64_t done = 0; done <= 100; ++done) {
        if (log.due(done, 100, static_cast<double>(done))) {
            shown += std::to_string(done) + " ";
        }
    }
    EXPECT_EQ(shown, "10 20 30 40 50 60 70 80 90 100 ");
}

TEST(DemoProgress, OneSummaryLine) {
    const struct {
        DemoOutcome outcome;
        const char* video;
        const char* line;
    } cases[] = {
        {{true, 84.25f, 2, "Quit"}, "", "Escaped in 84.2 s with 2 keys."},
        {{true, 84.3f, 2, "Won"},
         "build/escape.mp4",
         "Escaped in 84.3 s with 2 keys \u2014 watch build/escape.mp4"},
        {{false, 180.0f, 1, "Lost"}, "", "The demo did not escape: 1 key in 180.0 s, state Lost."},
        {{false, 12.0f, 0, "Playing"}, "x.mp4", "The demo did not escape: 0 keys in 12.0 s, state Playing."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demoSummary(c.outcome, c.video), c.line);
    }
}

} // namespace
