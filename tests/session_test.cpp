#include "app/session.h"

#include "render/camera.h"
#include "world/model.h"
#include "world/physics_environment.h"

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

struct Frame {
    float dt = 0.016f;
    bool holdE = false;
    Reach reach;
};

// A playing frame with the rules at the points the frame calls them: clock and tremor, the player's
// interaction right after the controller, the camera update, the proximity store, and at the end the
// copy of E's state for the fresh-press rule.
struct PlayingFrames {
    SessionState session;
    InputState input;
    Camera camera{60.0f, 1.5f, 0.1f, 100.0f};
    std::ostringstream log;
    std::vector<float> tremorStarts; // play time at which each tremor began
    float playTime = 0.0f;

    PlayingFrames() { session.gameState = GameState::Playing; }

    void run(const Frame& frame) {
        input.interactHeld = frame.holdE;
        const bool wasShaking = !camera.isShakeOver();
        const float before = camera.getShakeRemaining();
        advanceSessionClock(session, frame.dt, camera, log);
        playTime += frame.dt;
        if (!wasShaking && camera.getShakeRemaining() > before) {
            tremorStarts.push_back(playTime);
        }
        applyInteractionRules(session, input);
        camera.update(frame.dt, 0, 0, glm::vec3(0.0f));
        storeProximity(
            session,
            [&](ProximityTarget target) {
                switch (target) {
                case ProximityTarget::Door:
                    return frame.reach.door;
                case ProximityTarget::Key1:
                    return frame.reach.key1;
                case ProximityTarget::Key2:
                    return frame.reach.key2;
                }
                return false;
            },
            [] {});
        input.interactHeldBefore = input.interactHeld;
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

struct InteractionCase {
    std::string name;
    bool key1Before;
    bool key2Before;
    std::vector<Frame> frames;
    GameState state;
    bool key1;
    bool key2;
    int keyCount;
};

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
    while (frames.session.gameState == GameState::Playing && frameCount < 100000) {
        frames.run({dt, false, nowhere});
        remainingInLosingFrame = remainingTime(frames.session);
        ++frameCount;
    }
    EXPECT_EQ(frames.session.gameState, GameState::Lost);
    EXPECT_LE(remainingInLosingFrame, 0.0f);
    EXPECT_GT(remainingInLosingFrame, -dt);
    EXPECT_EQ(frames.log.str(), std::string(timeUpMessage) + "\n");
    EXPECT_EQ(std::string(timeUpMessage), "::: Time's up! The cave has collapsed... poor Tobolt :::");
}

TEST(SessionRules, EscapeInTheFrameTheTimeRunsOutWins) {
    PlayingFrames frames;
    frames.session.key1Collected = frames.session.key2Collected = true;
    frames.session.nearDoor = true;
    frames.session.elapsedTime = 179.9f;
    frames.run({0.25f, true, atDoor});
    EXPECT_EQ(frames.log.str(), std::string(timeUpMessage) + "\n");
    EXPECT_EQ(frames.session.gameState, GameState::Won);
}

TEST(SessionRules, TremorEveryTwentySecondsOfPlay) {
    PlayingFrames frames;
    frames.session.timeLimit = 1000.0f;
    for (int i = 0; i < 4 * 101; ++i) {
        frames.run({0.25f, false, nowhere});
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
    EXPECT_EQ(frames.tremorStarts, (std::vector<float>{20.0f, 40.0f, 60.0f, 80.0f, 100.0f}));
}

TEST(SessionRules, EntryIntoPlayAddsAtMostOneClampedFrame) {
    // Last playing frame at 12 s, then a screen stayed up until 20 s.
    float lastFrameTime = 12.0f;
    const float dt = clampedFrameTime(lastFrameTime, 20.0f);
    EXPECT_EQ(dt, maxFrameTime);
    EXPECT_EQ(lastFrameTime, 20.0f);

    PlayingFrames frames;
    frames.session.elapsedTime = 30.0f;
    frames.session.tremorTimer = 5.0f;
    frames.run({dt, false, nowhere});
    EXPECT_EQ(frames.session.elapsedTime, 30.25f);
    EXPECT_EQ(frames.session.tremorTimer, 5.25f);

    EXPECT_NEAR(clampedFrameTime(lastFrameTime, 20.1f), 0.1f, 1e-5f);
}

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

TEST(SessionRules, ScreenTransitions) {
    const std::vector<ScreenCase> cases = {
        {"start", GameState::Title, true, false, false, GameState::Playing},
        {"quit", GameState::Title, false, true, false, GameState::Quit},
        {"start is tested before quit", GameState::Title, true, true, false, GameState::Quit},
        {"nothing clicked", GameState::Title, false, false, false, GameState::Title},
        {"back from won", GameState::Won, false, false, true, GameState::Title},
        {"back from lost", GameState::Lost, false, false, true, GameState::Title},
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
        if (test.from == GameState::Title) {
            applyTitleRules(session, input, CameraSettings{});
        } else {
            applyEndScreenRules(session, input);
        }
        EXPECT_EQ(session.gameState, test.to);
    }
}

TEST(SessionRules, NewEscapeAfterAWinOrALossStartsFresh) {
    for (const GameState ending : {GameState::Won, GameState::Lost}) {
        SCOPED_TRACE(static_cast<int>(ending));
        SessionState session;
        session.gameState = ending;
        session.timeLimit = 12.0f;
        session.elapsedTime = 170.0f;
        session.keyCount = 2;
        session.key1Collected = session.key2Collected = true;
        session.nearDoor = session.nearKey1 = session.nearKey2 = true;
        session.tremorTimer = 15.0f;
        session.tremorActive = true;

        InputState input;
        input.backClicked = true;
        applyEndScreenRules(session, input);
        ASSERT_EQ(session.gameState, GameState::Title);

        input = InputState{};
        input.startClicked = true;
        CameraSettings cameraSettings;
        cameraSettings.yaw = 135.0f;
        cameraSettings.pitch = -12.0f;
        const WorldReset reset = applyTitleRules(session, input, cameraSettings);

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
        EXPECT_TRUE(reset.resetCamera);
        EXPECT_EQ(reset.cameraYaw, 135.0f);
        EXPECT_EQ(reset.cameraPitch, -12.0f);

        // Holding E at the old door place wins nothing now, and the first tremor is 20 s of play away.
        PlayingFrames frames;
        frames.session = session;
        frames.run({0.25f, true, atDoor});
        frames.run({0.25f, true, atDoor});
        EXPECT_EQ(frames.session.gameState, GameState::Playing);
        for (int i = 0; i < 4 * 21; ++i) {
            frames.run({0.25f, false, nowhere});
        }
        ASSERT_FALSE(frames.tremorStarts.empty());
        EXPECT_EQ(frames.tremorStarts.front(), 20.0f);
    }
}

TEST(SessionRules, NewEscapePutsTheWorldBack) {
    PhysicsEnvironment physics;
    PlayerBody body = physics.createPlayer(
        {0.0f, 2.0f, 0.0f}, glm::angleAxis(1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f)), 0.3f, 1.4f);
    ASSERT_TRUE(body.valid());
    // Where the last escape left things: far off, falling, keys taken, mid-tremor, looking away.
    body.resetTo({40.0f, -3.0f, 12.0f});
    body.setLinearVelocity({3.0f, -9.0f, 0.0f});
    Model cave("", nullptr, nullptr);
    cave.collectKey1();
    cave.collectKey2();
    Camera camera(60.0f, 1.5f, 0.1f, 100.0f);
    camera.update(0.016f, 100, 100, glm::vec3(0.0f));
    camera.update(0.016f, 900, 300, glm::vec3(0.0f));
    camera.startShake(2.0f, 0.4f, 40.0f);

    SessionState session;
    InputState input;
    input.startClicked = true;
    CameraSettings settings;
    settings.yaw = -90.0f;
    settings.pitch = 10.0f;
    resetWorld(applyTitleRules(session, input, settings), cave, body, camera);

    EXPECT_FALSE(cave.key1Taken || cave.key2Taken);
    EXPECT_EQ(body.getPosition(), glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(body.getLinearVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(camera.getYaw(), -90.0f);
    EXPECT_EQ(camera.getPitch(), 10.0f);
    EXPECT_TRUE(camera.isShakeOver());
    // The cursor moved on the title screen; the first view of the escape is the one from the settings.
    camera.update(0.016f, 5000, 5000, glm::vec3(0.0f, 3.4f, 0.0f));
    EXPECT_EQ(camera.getYaw(), -90.0f);
    EXPECT_EQ(camera.getPitch(), 10.0f);
    EXPECT_EQ(camera.getShakeOffset(), glm::vec3(0.0f));

    // Nothing asked, nothing done.
    cave.collectKey1();
    resetWorld(WorldReset{}, cave, body, camera);
    EXPECT_TRUE(cave.key1Taken);
}

TEST(SessionRules, CollectedKeysAreHiddenInTheCave) {
    Model cave("", nullptr, nullptr);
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

TEST(SessionRules, NoStartNoWorldReset) {
    SessionState session;
    const WorldReset reset = applyTitleRules(session, InputState{}, CameraSettings{});
    EXPECT_FALSE(reset.restoreKeys || reset.resetPlayer || reset.resetCamera);
}

} // namespace
