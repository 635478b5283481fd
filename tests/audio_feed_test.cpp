// What the sound hears of each frame, taken from the game's records: the screen, the ears, the clock
// and the world's events; and the torches it is given once. Every frame builds this, so it allocates
// nothing (the module's own update is counted in audio_system_test).
#include "app/audio_feed.h"
#include "counting/allocation_count.h"
#include "world/level_objects.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Quit is the one state without a matching screen name in the table: it is expected to sound like
// Title.
TEST(AudioFeed, EachGameStateIsHeardAsItsScreen) {
    const World world;
    const SessionState session;
    const struct {
        GameState state;
        AudioScreen screen;
    } cases[] = {
        {GameState::Title, AudioScreen::Title},   {GameState::Playing, AudioScreen::Playing},
        {GameState::Paused, AudioScreen::Paused}, {GameState::Won, AudioScreen::Won},
        {GameState::Lost, AudioScreen::Lost},     {GameState::Quit, AudioScreen::Title},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(audioFrame(c.state, world, session, WorldEvents{}, 0.1f, false).screen, c.screen);
    }
}

TEST(AudioFeed, APlayingFrameCarriesTheEarsTheClockAndTheEvents) {
    World world;
    world.player.eye = glm::vec3(3.0f, 4.0f, 5.0f);
    world.player.front = glm::vec3(1.0f, 0.0f, 0.0f);
    world.player.moving = true;
    world.player.onGround = true;
    world.player.bobPhase = 2.5f;
    SessionState session;
    session.elapsedTime = 30.0f;
    WorldEvents events;
    // These three events are raised and the others keep their defaults, so the later check on
    // doors and jumps catches an event copied into the wrong field.
    events.tremorStarted = events.keyTaken = events.landed = true;

    const AudioFrame frame = audioFrame(GameState::Playing, world, session, events, 0.05f, true);
    EXPECT_EQ(frame.listenerPosition, world.player.eye);
    EXPECT_EQ(frame.listenerFront, world.player.front);
    // The frame carries the time remaining, not the time elapsed: the limit less the 30 seconds
    // set above.
    EXPECT_EQ(frame.timeLeft, session.timeLimit - 30.0f);
    EXPECT_EQ(frame.timeLimit, session.timeLimit);
    EXPECT_EQ(frame.bobPhase, 2.5f);
    EXPECT_TRUE(frame.moving && frame.onGround);
    // The button click is not among the events set above; it comes from the last argument of
    // audioFrame, which is true here.
    EXPECT_TRUE(frame.tremorStarted && frame.keyTaken && frame.landed && frame.buttonClicked);
    EXPECT_FALSE(frame.doorOpened || frame.doorKnock || frame.jumped);
    EXPECT_EQ(frame.dt, 0.05f);
    // The lantern is heard where the arm is drawn holding it.
    EXPECT_EQ(frame.lanternPosition, placeArm(world.player).lampPosition);
}

TEST(AudioFeed, EveryLightButTheLampsIsATorch) {
    World world;
    const auto light = [](const char* name, float x) {
        PointLight l;
        l.name = name;
        l.position = glm::vec3(x, 0.0f, 0.0f);
        return l;
    };
    // The lamps sit between the torches and x tells the lights apart: 1 and 4 must come back, 2
    // and 3 must not, so both the filter by name and the scene order are checked.
    world.sceneLights = {light("Torch_1", 1.0f), light("Lamp", 2.0f), light("ArmLight", 3.0f),
                         light("Torch_E1", 4.0f)};
    EXPECT_EQ(torchPositions(world), (std::vector<glm::vec3>{{1.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}}));
}

TEST(AudioFeed, AFrameAllocatesNothing) {
    World world;
    SessionState session;
    WorldEvents events;
    events.tremorStarted = true;
    long allocated = 0;
    float heard = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        world.player.bobPhase = static_cast<float>(i % 60) * 0.1f;
        // Counting is on just around the call being tested, so allocations made by the rest of the
        // loop stay out of the total.
        countAllocations(true);
        const AudioFrame frame =
            audioFrame(i % 2 ? GameState::Playing : GameState::Title, world, session, events, 0.016f, false);
        countAllocations(false);
        heard += frame.lanternPosition.x;
        allocated += takeAllocationCount();
    }
    EXPECT_EQ(allocated, 0) << heard;
    // The counter itself counts.
    countAllocations(true);
    // A counter that never counted would also give the zero above. This vector makes one heap
    // allocation, so a count of 1 shows that the zero was measured.
    std::vector<int> probe(100, 1);
    countAllocations(false);
    EXPECT_EQ(takeAllocationCount(), 1);
}

} // namespace
