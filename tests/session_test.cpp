/*
 * Drives the rules of a run frame by frame and checks the state they leave: doors and keys, the
 * clock, tremors, prompts, screens, pausing and the reset for a new escape. Tests of play mostly
 * go through one small harness, which owns a world with a flat floor and carries session, input
 * and timing from frame to frame, so that rules depending on the previous frame can be seen. Tests
 * of screens and resets call the rule functions directly on a session they fill in themselves.
 * Many expected times are compared exactly, which works because those frames last 0.25 s, a step
 * that floats add without rounding.
 */
#include "world/frame_steps.h"
#include "world/model.h"
#include "world/world.h"

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// What the proximity tests of the world answer in one playing frame.
struct Reach {
    bool door = false;
    bool key1 = false;
    bool key2 = false;
};

// A default frame is 16 ms long with E up and nothing in reach, so a list of them is simply time
// passing.
struct Frame {
    float dt = 0.016f;
    bool holdE = false;
    Reach reach;
};

// The real playing step on a small world: the player stands on a floor at the spawn point, and each
// frame puts the door and the keys either right by the player or far away, as the frame asks.
struct PlayingFrames {
    World world;
    SessionState session;
    // Kept across frames, because whether a press of E is fresh depends on how the key stood in
    // the frame before.
    InputState input;
    FrameTiming timing;
    double now = 0.0;
    std::ostringstream log;
    std::vector<float> tremorStarts; // play time at which each tremor began
    float playTime = 0.0f;

    PlayingFrames() {
        session.gameState = GameState::Playing;
        // A square of 100 m at height 0, its two triangles wound so that both normals point up.
        // EXPECT is used because the fatal ASSERT macros return from the function and can't be
        // used in a constructor.
        EXPECT_TRUE(world.physics.addStaticMesh(
            {{-50.0f, 0.0f, -50.0f}, {50.0f, 0.0f, -50.0f}, {50.0f, 0.0f, 50.0f}, {-50.0f, 0.0f, 50.0f}},
            {0, 2, 1, 0, 3, 2}));
        createPlayer(world);
    }

    // Sets the scene, then runs one step in the order input, clock, step, end of input. The clock
    // moves forward before the step, so the step sees a time that is dt later than the last one. A
    // test that sets now by hand must therefore set it dt too early.
    void run(const Frame& frame) {
        const glm::vec3 near = tuning::playerSpawn;
        // A kilometre away, far beyond the floor, so a target that is not asked for can't be in
        // reach.
        const glm::vec3 far(1000.0f, 0.0f, 0.0f);
        world.cave.doorPosition = frame.reach.door ? near : far;
        world.cave.key1Position = frame.reach.key1 ? near : far;
        world.cave.key2Position = frame.reach.key2 ? near : far;
        holdHeldKey(input, HeldKey::Interact, frame.holdE);
        // Both shake values are read before the step, which may start a new shake; afterwards
        // there would be nothing to compare with.
        const bool wasShaking = !isShakeOver(world.player);
        const float before = world.player.shake.remaining;
        now += frame.dt;
        stepPlaying(world, session, input, timing, now, log);
        // Ends the frame's input only after the step has used it.
        endFrameInput(input);
        playTime += frame.dt;
        // A tremor counts as begun when no shake was running and the remaining time grew in this
        // frame. The play time already includes the frame, so a tremor starting in the 80th frame
        // of 0.25 s is noted at 20.0, not 19.75.
        if (!wasShaking && world.player.shake.remaining > before) {
            tremorStarts.push_back(playTime);
        }
    }

    void run(const std::vector<Frame>& frames) {
        for (const Frame& frame : frames) {
            run(frame);
        }
    }
};

const Reach atDoor{true, false, false};
const Reach atKey1{false, true, false};
const Reach atBothKeys{false, true, true};
const Reach nowhere{};

// The two Before flags set up which keys are already held, and the fields after the frames are
// what must hold at the end.
struct InteractionCase {
    std::string name;
    bool key1Before;
    bool key2Before;
    std::vector<Frame> frames;
    GameState state;
    bool key1;
    bool key2;
    // Counts only keys taken during the frames: the Before flags are set without touching the
    // session's count, so a case that starts with both keys still expects 0.
    int keyCount;
};

// Keys and door read E differently. A key needs a fresh press while its reach is already stored,
// so in the second case the hold in frame 1 takes nothing, frame 2 lets go, and the press in frame
// 3 takes the key. The door accepts E held down all along, but also needs the reach stored one
// frame earlier, and both keys.
TEST(SessionRules, DoorAndKeys) {
    const float dt = 0.016f;
    const std::vector<InteractionCase> cases = {
        {"holding E while walking onto a key takes nothing",
         false,
         false,
         {{dt, true, nowhere}, {dt, true, atKey1}, {dt, true, atKey1}, {dt, true, atKey1}},
         GameState::Playing,
         false,
         false,
         0},
        {"a fresh press at the key takes it",
         false,
         false,
         {{dt, true, atKey1}, {dt, false, atKey1}, {dt, true, atKey1}},
         GameState::Playing,
         true,
         false,
         1},
        {"the first frame at a key only stores the reach",
         false,
         false,
         {{dt, false, nowhere}, {dt, true, atKey1}},
         GameState::Playing,
         false,
         false,
         0},
        {"one press where both keys lie takes both, later presses change nothing",
         false,
         false,
         {{dt, false, atBothKeys},
          {dt, true, atBothKeys},
          {dt, false, atBothKeys},
          {dt, true, atBothKeys},
          {dt, false, atBothKeys},
          {dt, true, atBothKeys}},
         GameState::Playing,
         true,
         true,
         2},
        {"a press at a key already taken changes nothing",
         true,
         false,
         {{dt, false, atKey1}, {dt, true, atKey1}},
         GameState::Playing,
         true,
         false,
         0},
        {"one key at the door does nothing",
         true,
         false,
         {{dt, false, atDoor}, {dt, true, atDoor}, {dt, true, atDoor}},
         GameState::Playing,
         true,
         false,
         0},
        {"holding E onto the door with both keys wins on the second frame there",
         true,
         true,
         {{dt, true, nowhere}, {dt, true, atDoor}, {dt, true, atDoor}},
         GameState::Won,
         true,
         true,
         0},
        {"E not held at the door wins nothing",
         true,
         true,
         {{dt, false, atDoor}, {dt, false, atDoor}},
         GameState::Playing,
         true,
         true,
         0},
    };
    for (const InteractionCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new world and session for each case, so that no stored reach, key state or count leaks
        // into the next.
        PlayingFrames frames;
        frames.session.key1Collected = test.key1Before;
        frames.session.key2Collected = test.key2Before;
        frames.run(test.frames);
        EXPECT_EQ(frames.session.gameState, test.state);
        EXPECT_EQ(frames.session.key1Collected, test.key1);
        EXPECT_EQ(frames.session.key2Collected, test.key2);
        EXPECT_EQ(frames.session.keyCount, test.keyCount);
    }
}

// The first frame finds the door but acts on the old flag, which is false, and then stores the new
// one. The second frame acts on that stored flag and wins, with E held throughout.
TEST(SessionRules, DoorNeedsTheStoredReachOfThePreviousFrame) {
    PlayingFrames frames;
    frames.session.key1Collected = frames.session.key2Collected = true;
    frames.run({0.016f, true, atDoor});
    EXPECT_EQ(frames.session.gameState, GameState::Playing);
    EXPECT_TRUE(frames.session.nearDoor);
    frames.run({0.016f, true, atDoor});
    EXPECT_EQ(frames.session.gameState, GameState::Won);
}

TEST(SessionRules, TimeRunsOut) {
    PlayingFrames frames;
    const float dt = 1.0f / 60.0f;
    float remainingInLosingFrame = 1.0f;
    int frameCount = 0;
    // The limit of 180 s takes about 10800 frames at 60 per second. The cap only keeps a clock
    // that never runs out from looping forever.
    while (frames.session.gameState == GameState::Playing && frameCount < 100000) {
        frames.run({dt, false, nowhere});
        remainingInLosingFrame = remainingTime(frames.session);
        ++frameCount;
    }
    EXPECT_EQ(frames.session.gameState, GameState::Lost);
    EXPECT_LE(remainingInLosingFrame, 0.0f);
    // Less than one frame below zero means the run was lost in the very first frame that reached
    // the limit. The log check after it shows that the message was written once.
    EXPECT_GT(remainingInLosingFrame, -dt);
    EXPECT_EQ(frames.log.str(), std::string(timeUpMessage) + "\n");
    EXPECT_EQ(std::string(timeUpMessage), "::: Time's up! The cave has collapsed... poor Tobolt :::");
}

// The frame takes the clock from 179.9 s to 180.15 s, past the limit of 180 s, while E is held at
// the door. The message is still logged, yet the state ends as won, so the escape overrides the
// loss within the same step.
TEST(SessionRules, EscapeInTheFrameTheTimeRunsOutWins) {
    PlayingFrames frames;
    frames.session.key1Collected = frames.session.key2Collected = true;
    // Set by hand so that the single frame can already act on the door; otherwise it would only
    // store the reach.
    frames.session.nearDoor = true;
    frames.session.elapsedTime = 179.9f;
    frames.run({0.25f, true, atDoor});
    EXPECT_EQ(frames.log.str(), std::string(timeUpMessage) + "\n");
    EXPECT_EQ(frames.session.gameState, GameState::Won);
}

TEST(SessionRules, TremorEveryTwentySecondsOfPlay) {
    PlayingFrames frames;
    frames.session.timeLimit = 1000.0f;
    // 404 frames of 0.25 s make 101 s of play, just enough to include the fifth tremor at 100 s.
    for (int i = 0; i < 4 * 101; ++i) {
        frames.run({0.25f, false, nowhere});
        // The timer is back at 0 in the frame the tremor starts, so the next interval is measured
        // from the start of the shake and not from its end.
        if (frames.tremorStarts.size() == 1 && frames.playTime == 20.0f) {
            EXPECT_TRUE(frames.session.tremorActive);
            EXPECT_EQ(frames.session.tremorTimer, 0.0f);
        }
        if (frames.playTime == 23.0f) {
            // The shake of 2 s is over; the timer ran on through it.
            EXPECT_FALSE(frames.session.tremorActive);
            EXPECT_EQ(frames.session.tremorTimer, 3.0f);
        }
    }
    // Starts stay exactly 20 s apart. If the timer waited for the 2 s shake to finish, the second
    // start would come at 42 s.
    EXPECT_EQ(frames.tremorStarts, (std::vector<float>{20.0f, 40.0f, 60.0f, 80.0f, 100.0f}));
}

TEST(SessionRules, EntryIntoPlayAddsAtMostOneClampedFrame) {
    // Last playing frame at 12 s, then a screen stayed up until 20 s.
    PlayingFrames frames;
    frames.session.elapsedTime = 30.0f;
    frames.session.tremorTimer = 5.0f;
    frames.timing.lastFrameTime = 12.0;
    // The harness adds the 0.016 s back, so the step sees 20 s on the clock and a gap of 8 s since
    // the last playing frame.
    frames.now = 20.0 - 0.016;
    frames.run({0.016f, false, nowhere});
    // Of the 8 s gap only 0.25 s is counted, on the play clock and on the tremor timer alike: 30
    // becomes 30.25 and 5 becomes 5.25.
    EXPECT_EQ(frames.session.elapsedTime, 30.25f);
    EXPECT_EQ(frames.session.tremorTimer, 5.25f);
    // The following frame counts in full, which shows that the first one moved the stored frame
    // time up to now. A tolerance is needed here because 0.1 has no exact float value.
    frames.run({0.1f, false, nowhere});
    EXPECT_NEAR(frames.session.elapsedTime, 30.35f, 1e-5f);
}

// A key pressed in a frame's events moves that frame's picture, like the map toggled beside it: the
// eye the picture is drawn from stands on the body where the frame's physics left it.
TEST(SessionRules, AWalkShowsInTheFrameItsKeyIsFirstSeen) {
    PlayingFrames frames;
    // Two seconds of standing let the body drop from the spawn point to the floor, so that the
    // later comparison measures walking alone.
    for (int frame = 0; frame < 40; ++frame) {
        frames.run({0.05f, false, nowhere}); // landed and standing
    }
    const glm::vec3 before = frames.world.player.eye;
    pressHeldKey(frames.input, HeldKey::Forward);
    frames.input.showMap = true;
    frames.run({0.05f, false, nowhere});
    const glm::vec3 body = frames.world.playerBody.getPosition();
    // Measured against the body after the step. An eye placed before the physics ran would trail
    // by the distance walked in this frame.
    EXPECT_NEAR(glm::distance(frames.world.player.eye, body + glm::vec3(0.0f, tuning::eyeHeight, 0.0f)), 0.0f,
                1e-5f);
    // Only x and z are compared, so a small change in height doesn't count as walking.
    const glm::vec2 walked(frames.world.player.eye.x - before.x, frames.world.player.eye.z - before.z);
    // Three physics steps of 1/60 s at walking speed.
    EXPECT_NEAR(glm::length(walked), tuning::moveSpeed * 0.05f, 0.03f);
}

TEST(SessionRules, PromptsAreThoseOfThePreviousFramesReach) {
    PlayingFrames frames;
    frames.run({0.016f, false, atKey1});
    // Called directly because the harness drops the returned step. The key still lies where the
    // first frame put it, and 0.032 is the time of a second 16 ms frame.
    const PlayingStep step =
        stepPlaying(frames.world, frames.session, frames.input, frames.timing, 0.032, frames.log);
    // One note per test that answered true, each seeing the flags stored before it.
    ASSERT_EQ(step.promptCount, 1u);
    EXPECT_TRUE(step.promptSessions[0].nearKey1);
    EXPECT_FALSE(step.promptSessions[0].key1Collected);
}

// The targets are tested in the order door, key 1, key 2, and a prompt is asked for before the new
// flag is stored. The door answers yes, so its prompt sees {false, true, false}, and then its flag
// turns true. Key 1 answers no: no prompt, and its old flag is cleared. Key 2 answers yes and sees
// {true, false, false}, which already holds both changes but not its own.
TEST(SessionRules, ProximityPromptsSeeThePreviousFlagOfEachTest) {
    SessionState session;
    session.nearKey1 = true;
    std::vector<std::vector<bool>> seenByPrompts;
    storeProximity(
        session, [](ProximityTarget target) { return target != ProximityTarget::Key1; },
        [&] {
            seenByPrompts.push_back({session.nearDoor, session.nearKey1, session.nearKey2});
        });
    EXPECT_EQ(seenByPrompts, (std::vector<std::vector<bool>>{{false, true, false}, {true, false, false}}));
    EXPECT_TRUE(session.nearDoor);
    EXPECT_FALSE(session.nearKey1);
    EXPECT_TRUE(session.nearKey2);
}

struct ScreenCase {
    std::string name;
    GameState from;
    bool start;
    bool quit;
    bool back;
    GameState to;
};

// On the end screens the start click means retry, so it leads straight into play without passing
// the title.
TEST(SessionRules, ScreenTransitions) {
    const std::vector<ScreenCase> cases = {
        {"start", GameState::Title, true, false, false, GameState::Playing},
        {"quit", GameState::Title, false, true, false, GameState::Quit},
        {"start is tested before quit", GameState::Title, true, true, false, GameState::Quit},
        {"nothing clicked", GameState::Title, false, false, false, GameState::Title},
        {"back from won", GameState::Won, false, false, true, GameState::Title},
        {"back from lost", GameState::Lost, false, false, true, GameState::Title},
        {"retry from won", GameState::Won, true, false, false, GameState::Playing},
        {"retry from lost", GameState::Lost, true, false, false, GameState::Playing},
        {"nothing clicked on the lost screen", GameState::Lost, false, false, false, GameState::Lost},
        {"back means nothing while playing", GameState::Playing, false, false, true, GameState::Playing},
        {"quit stays quit", GameState::Quit, false, false, true, GameState::Quit},
    };
    for (const ScreenCase& test : cases) {
        SCOPED_TRACE(test.name);
        SessionState session;
        session.gameState = test.from;
        InputState input;
        input.startClicked = test.start;
        input.quitClicked = test.quit;
        input.backClicked = test.back;
        // Only the title has its own rules here. The cases that begin in play or in quit go
        // through the end screen rules on purpose, to show that those leave such states alone.
        if (test.from == GameState::Title) {
            applyTitleRules(session, input, LookSettings{});
        } else {
            applyEndScreenRules(session, input, LookSettings{});
        }
        EXPECT_EQ(session.gameState, test.to);
    }
}

TEST(SessionRules, NewEscapeAfterAWinOrALossStartsFresh) {
    // By Menu and then Start, or at once by Retry.
    for (const bool retry : {false, true})
        for (const GameState ending : {GameState::Won, GameState::Lost}) {
            SCOPED_TRACE(std::string(retry ? "retry, " : "menu, start, ") +
                         std::to_string(static_cast<int>(ending)));
            // The fields below get values a fresh run would not have, so one that the restart
            // forgets shows up in the checks.
            SessionState session;
            session.gameState = ending;
            session.timeLimit = 12.0f;
            session.elapsedTime = 170.0f;
            session.keyCount = 2;
            session.key1Collected = session.key2Collected = true;
            session.nearDoor = session.nearKey1 = session.nearKey2 = true;
            session.tremorTimer = 15.0f;
            session.tremorActive = true;

            LookSettings look;
            look.yaw = 135.0f;
            look.pitch = -12.0f;
            InputState input;
            WorldReset reset;
            if (retry) {
                input.startClicked = true;
                // Retry resets everything in one call and has to return the world reset itself. On
                // the way through the menu that reset comes from the title rules instead, so the
                // first call's result is ignored.
                reset = applyEndScreenRules(session, input, look);
            } else {
                input.backClicked = true;
                applyEndScreenRules(session, input, look);
                ASSERT_EQ(session.gameState, GameState::Title);
                // Emptied so that the click on Menu is not still set when the title rules run.
                input = InputState{};
                input.startClicked = true;
                reset = applyTitleRules(session, input, look);
            }

            SessionState fresh;
            fresh.gameState = GameState::Playing;
            EXPECT_EQ(session.gameState, fresh.gameState);
            EXPECT_EQ(session.timeLimit, 180.0f);
            EXPECT_EQ(session.elapsedTime, 0.0f);
            EXPECT_EQ(session.keyCount, 0);
            EXPECT_FALSE(session.key1Collected || session.key2Collected);
            EXPECT_FALSE(session.nearDoor || session.nearKey1 || session.nearKey2);
            EXPECT_EQ(session.tremorTimer, 0.0f);
            EXPECT_FALSE(session.tremorActive);

            EXPECT_TRUE(reset.restoreKeys);
            EXPECT_TRUE(reset.resetPlayer);
            EXPECT_EQ(reset.playerStart, glm::vec3(0.0f, 2.0f, 0.0f));
            // The look comes from the settings passed in, not from fixed values, hence the unusual
            // 135 and -12 degrees above.
            EXPECT_TRUE(reset.resetLook);
            EXPECT_EQ(reset.yaw, 135.0f);
            EXPECT_EQ(reset.pitch, -12.0f);

            // Holding E at the old door place wins nothing now, and the first tremor is 20 s of play away.
            PlayingFrames frames;
            // The restarted session is played on in a new world. Two frames at the door are
            // needed, since even with both keys the first could only store the reach.
            frames.session = session;
            frames.run({0.25f, true, atDoor});
            frames.run({0.25f, true, atDoor});
            EXPECT_EQ(frames.session.gameState, GameState::Playing);
            // 21 s more on top of the 0.5 s at the door. A tremor timer left at its old 15 s would
            // set off the first tremor after 5 s instead of 20 s.
            for (int i = 0; i < 4 * 21; ++i) {
                frames.run({0.25f, false, nowhere});
            }
            ASSERT_FALSE(frames.tremorStarts.empty());
            EXPECT_EQ(frames.tremorStarts.front(), 20.0f);
        }
}

// P works both ways, pausing a run and resuming it. Resume and Menu come in through the same input
// flags as the start and back clicks, and Menu wins when both are set. A lost focus can only
// pause, never resume.
TEST(SessionRules, PauseAndResume) {
    struct PauseCase {
        const char* name;
        GameState from;
        bool pause, resume, menu, focusLost;
        GameState to;
    };
    const PauseCase cases[] = {
        {"P pauses a run", GameState::Playing, true, false, false, false, GameState::Paused},
        {"losing the focus pauses", GameState::Playing, false, false, false, true, GameState::Paused},
        {"nothing asked", GameState::Playing, false, false, false, false, GameState::Playing},
        {"P resumes", GameState::Paused, true, false, false, false, GameState::Playing},
        {"Resume resumes", GameState::Paused, false, true, false, false, GameState::Playing},
        {"Menu leads to the title", GameState::Paused, false, false, true, false, GameState::Title},
        {"Menu wins over Resume", GameState::Paused, false, true, true, false, GameState::Title},
        {"a lost focus keeps it paused", GameState::Paused, false, false, false, true, GameState::Paused},
        {"P on the title is no pause", GameState::Title, true, false, false, true, GameState::Title},
        {"nor on the end screens", GameState::Won, true, false, false, true, GameState::Won},
    };
    for (const PauseCase& c : cases) {
        SessionState session;
        session.gameState = c.from;
        InputState input;
        input.pausePressed = c.pause;
        input.startClicked = c.resume;
        input.backClicked = c.menu;
        applyPauseRules(session, input, c.focusLost);
        EXPECT_EQ(session.gameState, c.to) << c.name;
    }
}

TEST(SessionRules, APausedRunStandsStillAndGoesOnWhereItStopped) {
    PlayingFrames frames;
    // Thirty frames of 16 ms, so that the clock, the tremor timer and the body have values worth
    // comparing after the pause.
    frames.run(std::vector<Frame>(30, Frame{}));
    const float elapsed = frames.session.elapsedTime;
    const float tremorTimer = frames.session.tremorTimer;
    const glm::vec3 body = frames.world.playerBody.getPosition();
    // The look as the game turns it: its pointer read in every playing frame, released while paused.
    PointerTravel pointer;
    pointer.travelTo(10.0, 10.0);
    turnPlayer(frames.world.player, 0, 0, glm::vec3(0.0f), 0.016f);
    const float yaw = frames.world.player.yaw;

    frames.input.pausePressed = true;
    stepPause(frames.world, frames.session, frames.input, frames.timing, frames.now, false);
    endFrameInput(frames.input);
    ASSERT_EQ(frames.session.gameState, GameState::Paused);
    // A minute of paused frames.
    for (int i = 0; i < 60; ++i) {
        // The clock runs on a full second per paused frame, while the session's time must stay
        // where it was.
        frames.now += 1.0;
        stepPause(frames.world, frames.session, frames.input, frames.timing, frames.now, false);
        endFrameInput(frames.input);
    }
    frames.input.startClicked = true;
    stepPause(frames.world, frames.session, frames.input, frames.timing, frames.now, false);
    ASSERT_EQ(frames.session.gameState, GameState::Playing);
    // Releasing makes the pointer forget its last position, so the next reading gives no travel.
    // Otherwise the jump from (10, 10) to (900, 700) would swing the view.
    pointer.release();
    // The cursor went far while it was free; the first look after the pause turns nothing.
    const CursorTravel travel = pointer.travelTo(900.0, 700.0);
    frames.input.cursorTravelX = travel.x;
    frames.input.cursorTravelY = travel.y;
    // Runs at the same time as the pause step before it, so it should add nothing to the clock. If
    // the paused frames had not kept the timing up to date, even a clamped frame would add 0.25 s
    // here.
    stepPlaying(frames.world, frames.session, frames.input, frames.timing, frames.now, frames.log);
    EXPECT_FLOAT_EQ(frames.world.player.yaw, yaw);
    EXPECT_FLOAT_EQ(frames.session.elapsedTime, elapsed) << "the paused minute never reached the clock";
    EXPECT_FLOAT_EQ(frames.session.tremorTimer, tremorTimer);
    EXPECT_NEAR(glm::distance(frames.world.playerBody.getPosition(), body), 0.0f, 0.01f);
}

// Follows a reset through both halves: the title rules say what to restore, and resetWorld applies
// it to the cave, the body and the player.
TEST(SessionRules, NewEscapePutsTheWorldBack) {
    PhysicsEnvironment physics;
    PlayerBody body = physics.createPlayer(
        {0.0f, 2.0f, 0.0f}, glm::angleAxis(1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f)), 0.3f, 1.4f);
    ASSERT_TRUE(body.valid());
    // Where the last escape left things: far off, falling, keys taken, mid-tremor, looking away.
    body.resetTo({40.0f, -3.0f, 12.0f});
    body.setLinearVelocity({3.0f, -9.0f, 0.0f});
    Model cave;
    cave.collectKey1();
    cave.collectKey2();
    PlayerState player;
    PointerTravel pointer;
    // The first reading only gives the pointer a position to measure from; the second then yields
    // the travel that turns the player away.
    pointer.travelTo(100.0, 100.0);
    const CursorTravel away = pointer.travelTo(900.0, 300.0);
    turnPlayer(player, away.x, away.y, glm::vec3(0.0f), 0.016f);
    startShake(player, 2.0f, 0.4f, 40.0f);

    SessionState session;
    InputState input;
    input.startClicked = true;
    LookSettings look;
    look.yaw = -90.0f;
    look.pitch = 10.0f;
    // One click supplies the whole reset: keys, start position with no velocity, and the look from
    // the settings.
    resetWorld(applyTitleRules(session, input, look), cave, body, player);

    EXPECT_FALSE(cave.key1Taken || cave.key2Taken);
    EXPECT_EQ(body.getPosition(), glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(body.getLinearVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(player.yaw, -90.0f);
    EXPECT_EQ(player.pitch, 10.0f);
    EXPECT_TRUE(isShakeOver(player));
    // The cursor moved on the title screen, where the pointer is free; the first view of the escape
    // is the one from the settings.
    pointer.release();
    const CursorTravel fromTitle = pointer.travelTo(5000.0, 5000.0);
    turnPlayer(player, fromTitle.x, fromTitle.y, glm::vec3(0.0f, 3.4f, 0.0f), 0.016f);
    EXPECT_EQ(player.yaw, -90.0f);
    EXPECT_EQ(player.pitch, 10.0f);
    // No offset is left after turning, although a shake was started before the reset.
    EXPECT_EQ(player.shake.offset, glm::vec3(0.0f));

    // Nothing asked, nothing done.
    cave.collectKey1();
    // A default reset asks for nothing, so the key taken just above has to stay taken.
    resetWorld(WorldReset{}, cave, body, player);
    EXPECT_TRUE(cave.key1Taken);
}

// Hiding follows the session's flags one key at a time. The call is repeated with nothing new
// collected to show that doing it again does no harm.
TEST(SessionRules, CollectedKeysAreHiddenInTheCave) {
    Model cave;
    SessionState session;
    session.key2Collected = true;
    hideCollectedKeys(session, cave);
    EXPECT_FALSE(cave.key1Taken);
    EXPECT_TRUE(cave.key2Taken);
    session.key1Collected = true;
    hideCollectedKeys(session, cave);
    hideCollectedKeys(session, cave);
    EXPECT_TRUE(cave.key1Taken && cave.key2Taken);
}

// Without a start click the title rules return a reset with no requests, so a title frame that
// passes it on to resetWorld leaves the world as it is.
TEST(SessionRules, NoStartNoWorldReset) {
    SessionState session;
    const WorldReset reset = applyTitleRules(session, InputState{}, LookSettings{});
    EXPECT_FALSE(reset.restoreKeys || reset.resetPlayer || reset.resetLook);
}

} // namespace
