#include "app/attract_mode.h"
#include "app/frame_clock.h"
#include "app/game.h"
#include "app/screen_idle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

double fakeNow = 0.0;
double fakeSource() {
    return fakeNow;
}

TEST(FrameClockTest, FixedStepReadsExactMultiplesWithoutDrift) {
    FrameClock clock = FrameClock::fixedStep(1.0 / 60.0);
    EXPECT_TRUE(clock.isFixed());
    for (int frame = 1; frame <= 216000; ++frame) { // an hour at 60 frames per second
        clock.beginFrame();
    }
    EXPECT_EQ(clock.frames(), 216000);
    EXPECT_DOUBLE_EQ(clock.now(), 3600.0);
}

TEST(FrameClockTest, WallClockReadsItsSourceOncePerFrame) {
    FrameClock clock(fakeSource);
    fakeNow = 12.5;
    clock.beginFrame();
    fakeNow = 99.0; // later readings do not change the frame's time
    EXPECT_DOUBLE_EQ(clock.now(), 12.5);
    EXPECT_FALSE(clock.isFixed());
}

double fakeWall = 0.0;
double fakeWallSource() {
    return fakeWall;
}

// What waits on the player (the title's preview) counts the player's time: a fixed step counts
// frames, which a still screen may draw hundreds of a second, so there it is the wall clock, unless a
// script plays the player and its time is the game's.
TEST(FrameClockTest, ThePlayersTimeIsTheWallsAtAFixedStepUnlessAScriptPlays) {
    struct Case {
        const char* what;
        FrameClock clock;
        bool script;
        double playerTime; // after 10 frames, 3 s of wall time
    };
    Case cases[] = {
        {"a real clock", FrameClock(fakeSource), false, 3.0},
        {"a fixed step", FrameClock::fixedStep(0.5, fakeWallSource), false, 3.0},
        {"a fixed step playing a script", FrameClock::fixedStep(0.5, fakeWallSource), true, 5.0},
        {"a fixed step without a wall clock", FrameClock::fixedStep(0.5), false, 5.0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakeNow = fakeWall = 0.0;
        if (c.script) {
            c.clock.followScript();
        }
        for (int frame = 1; frame <= 10; ++frame) {
            fakeNow = fakeWall = frame * 0.3;
            c.clock.beginFrame();
        }
        EXPECT_DOUBLE_EQ(c.clock.playerNow(), c.playerTime);
    }
}

// The fault this guards: at --fixed_dt 0.05 the title drew hundreds of frames a second and the
// preview began within a few seconds, taking the player's next click and Escape.
TEST(FrameClockTest, AtAFixedStepThePreviewWaitsThePlayersSeconds) {
    std::vector<ScriptEvent> demo = parseInputScript("press W\nwait 60\n", "demo.txt").events;
    AttractMode attract(30.0, std::move(demo));
    FrameClock clock = FrameClock::fixedStep(0.05, fakeWallSource);
    fakeWall = 100.0;
    // Two seconds of the wall clock at 500 frames a second: 50 s of game time.
    for (int frame = 0; frame < 1000; ++frame) {
        fakeWall += 0.002;
        clock.beginFrame();
        ASSERT_EQ(attract.update(clock.playerNow(), GameState::Title), AttractMode::Command::None) << frame;
    }
    EXPECT_NEAR(attract.demoDueAt(), 130.0, 0.01) << "30 s after the title showed, on the wall clock";
    fakeWall = 130.01;
    clock.beginFrame();
    EXPECT_EQ(attract.update(clock.playerNow(), GameState::Title), AttractMode::Command::StartDemo);
}

// A still screen draws when it first shows and when something woke it; in between the loop waits,
// never longer than ScreenIdle::longestWait (padPollWait while a gamepad is connected, whose
// presses post no event) nor past what is due next.
TEST(ScreenIdleTest, AStillScreenDrawsOnlyWhenWokenAndTheLoopWaitsMeanwhile) {
    struct Frame {
        const char* what;
        bool wake; // something happened before the frame (input, resize, expose, focus)
        bool pad;  // a gamepad is connected
        GameState shown;
        bool still;
        bool draws;
        double dueIn; // seconds to the next thing due, after the frame
        double waits; // how long the loop may then wait
    };
    constexpr double never = std::numeric_limits<double>::infinity();
    constexpr double longest = ScreenIdle::longestWait;
    constexpr double padPoll = ScreenIdle::padPollWait;
    const Frame frames[] = {
        {"the title shows", false, false, GameState::Title, true, true, never, longest},
        {"nothing happened", false, false, GameState::Title, true, false, never, longest},
        {"the preview is due soon", false, false, GameState::Title, true, false, 0.04, 0.04},
        {"the preview is due now", false, false, GameState::Title, true, false, 0.0, 0.0},
        {"a key", true, false, GameState::Title, true, true, never, longest},
        {"a run: every frame draws", false, false, GameState::Playing, false, true, never, 0.0},
        {"", false, false, GameState::Playing, false, true, never, 0.0},
        {"paused", false, false, GameState::Paused, true, true, never, longest},
        {"still paused", false, false, GameState::Paused, true, false, never, longest},
        {"the window was resized", true, false, GameState::Paused, true, true, never, longest},
        {"the lost screen", false, false, GameState::Lost, true, true, never, longest},
        {"a script at a fixed step: not still", false, false, GameState::Lost, false, true, never, 0.0},
        {"", false, false, GameState::Lost, false, true, 5.0, 0.0},
        {"a pad connected: it is looked at often", false, true, GameState::Title, true, true, never, padPoll},
        {"its state did not change", false, true, GameState::Title, true, false, never, padPoll},
        {"the preview is due sooner", false, true, GameState::Title, true, false, 0.01, 0.01},
        {"a pad press woke it", true, true, GameState::Title, true, true, never, padPoll},
        {"a run", false, true, GameState::Playing, false, true, never, 0.0},
        {"the pad is gone", false, false, GameState::Paused, true, true, never, longest},
    };
    ScreenIdle idle;
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        if (frame.wake) {
            idle.wake();
        }
        idle.setPadConnected(frame.pad);
        EXPECT_EQ(idle.beginFrame(frame.shown, frame.still), frame.draws);
        EXPECT_DOUBLE_EQ(idle.waitSeconds(frame.dueIn), frame.waits);
    }
    // Woken while drawing (the frame's own events): the loop does not wait for the next one.
    idle.beginFrame(GameState::Won, true);
    idle.wake();
    EXPECT_EQ(idle.waitSeconds(never), 0.0);
    EXPECT_TRUE(idle.beginFrame(GameState::Won, true));
}

struct FrameTimeCase {
    const char* what;
    double previous;
    double now;
    float dt;
    int physicsSteps;
};

class FrameTimeTest : public ::testing::TestWithParam<FrameTimeCase> {};

TEST_P(FrameTimeTest, ClampsStepsAndKeepsTheTrueReading) {
    const FrameTimeCase& c = GetParam();
    FrameTiming timing;
    timing.lastFrameTime = c.previous;
    const float dt = timing.beginPlayingFrame(c.now);
    EXPECT_FLOAT_EQ(dt, c.dt);
    EXPECT_DOUBLE_EQ(timing.lastFrameTime, c.now);
    EXPECT_FLOAT_EQ(timing.physicsAccumulator, c.dt);
    int calls = 0;
    float stepLength = 0.0f;
    const int steps = timing.runPhysicsSteps([&](float step) {
        ++calls;
        stepLength = step;
    });
    EXPECT_EQ(steps, c.physicsSteps);
    EXPECT_EQ(calls, c.physicsSteps);
    if (calls > 0) {
        EXPECT_FLOAT_EQ(stepLength, 1.0f / 60.0f);
    }
    EXPECT_LT(timing.physicsAccumulator, FrameTiming::fixedTimeStep);
    EXPECT_GE(timing.physicsAccumulator, -1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    FrameTiming, FrameTimeTest,
    ::testing::Values(FrameTimeCase{"a 2 s stall counts 0.25 s", 10.0, 12.0, 0.25f, 15},
                      FrameTimeCase{"first frame after a long title screen", 0.0, 7.3, 0.25f, 15},
                      FrameTimeCase{"a steady 60 Hz frame", 1.0, 1.0 + 1.0 / 60.0, 1.0f / 60.0f, 1},
                      FrameTimeCase{"a short frame steps nothing", 1.0, 1.01, 0.01f, 0},
                      FrameTimeCase{"a repeated clock value", 5.0, 5.0, 0.0f, 0},
                      FrameTimeCase{"a clock that went back", 5.0, 4.0, 0.0f, 0}),
    [](const ::testing::TestParamInfo<FrameTimeCase>& info) { return std::to_string(info.index); });

TEST(FrameTimingTest, LeftoverTimeCarriesIntoTheNextFrame) {
    FrameTiming timing;
    int steps = 0;
    // 40 Hz frames against 60 Hz physics: three steps every two frames.
    for (int frame = 1; frame <= 40; ++frame) {
        timing.beginPlayingFrame(frame * 0.025);
        steps += timing.runPhysicsSteps([](float) {});
    }
    EXPECT_NEAR(steps, 60, 1);
}

TEST(FrameTimingTest, FrameRateRefreshesEverySixtiethFrameAndSurvivesAZeroFrame) {
    FrameTiming timing;
    for (int frame = 1; frame < 60; ++frame) {
        timing.countFrame(0.02f);
        ASSERT_EQ(timing.framesPerSecond, 0.0f) << "before the 60th playing frame";
    }
    timing.countFrame(0.025f);
    EXPECT_FLOAT_EQ(timing.framesPerSecond, 40.0f);
    for (int frame = 61; frame < 120; ++frame) {
        timing.countFrame(0.01f);
    }
    EXPECT_FLOAT_EQ(timing.framesPerSecond, 40.0f) << "only every 60th frame counts";
    timing.countFrame(0.0f); // the 120th frame took no measurable time
    EXPECT_FLOAT_EQ(timing.framesPerSecond, 40.0f);
    EXPECT_TRUE(std::isfinite(timing.framesPerSecond));
    EXPECT_EQ(timing.frameCount, 120);
}

TEST(FixedAssetPathTest, ExistingPathIsKeptMissingOneIsSearchedAndUnknownOneStays) {
    // From the test's folder this climbs past the file system's root, where no assets lie; the
    // search from the executable's folder finds the project's copy.
    const std::string farAway =
        "../../../../../../../../../../../../../../../../../../../../assets/shaders/text.vert";
    std::string problem;
    const std::string found = resolveFixedAssetPath(farAway, problem);
    EXPECT_NE(found, farAway);
    EXPECT_EQ(found, std::string(PELLIX_SOURCE_DIR) + "/assets/shaders/text.vert");

    // The path now found is an existing path and comes back unchanged.
    EXPECT_EQ(resolveFixedAssetPath(found, problem), found);

    // Found nowhere: the original path, so that opening it fails with the usual message.
    const std::string missing = "../../../assets/fonts/no_such_font.ttf";
    EXPECT_EQ(resolveFixedAssetPath(missing, problem), missing);
    EXPECT_EQ(problem, "");
}

TEST(ScriptSummaryTest, NamesStatePlayTimeKeysPlaceAndThePathThere) {
    ScriptOutcome won{true, 2, 83.44f, 2, 125.94f, 3.71f, -41.25f, "Title > Playing > Won"};
    EXPECT_EQ(scriptSummary(won),
              "Script finished: state Won, play time 83.4 s, keys 2/2, player at (125.9, 3.7, "
              "-41.2), states Title > Playing > Won");
    ScriptOutcome quit{false, 4, 0.0f, 0, 0.0f, 1.7f, 0.0f, "Title > Quit"};
    EXPECT_EQ(scriptSummary(quit),
              "Script stopped before its end: state Quit, play time 0.0 s, keys 0/2, player at "
              "(0.0, 1.7, 0.0), states Title > Quit");
    EXPECT_STREQ(gameStateName(3), "Lost");
    EXPECT_STREQ(gameStateName(17), "Unknown");
}

} // namespace
