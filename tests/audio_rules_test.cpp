// The sound module's decisions without a device: footfalls, volumes, the last seconds, which torches
// are heard.
#include "audio/audio_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float turn = 6.2831855f;

// The stretch a frame covers is open at its start and closed at its end: landing exactly on
// footstepPhase counts, starting from it does not. Two frames that meet on that point therefore
// give one step, not two or none.
TEST(AudioRules, AFootFallsWhenTheWalkingBobPassesItsLowestPoint) {
    struct Case {
        const char* name;
        float previous, phase;
        bool moving, onGround, falls;
    };
    // A phase smaller than the previous one means the bob wrapped: 4.5 to 0.2 goes through the
    // bottom on the way, while 6.0 to 0.3 had already left it behind. When the player stands, the
    // phase can also shrink without a wrap, so no step may fall then.
    const Case cases[] = {
        {"passes the bottom", 4.6f, 4.8f, true, true, true},
        {"lands exactly on it", 4.6f, footstepPhase, true, true, true},
        {"starts exactly on it", footstepPhase, 4.9f, true, true, false},
        {"before the bottom", 4.0f, 4.5f, true, true, false},
        {"after the bottom", 5.0f, 6.0f, true, true, false},
        {"wraps without passing it", 6.0f, 0.3f, true, true, false},
        {"wraps after passing it", 4.5f, 0.2f, true, true, true},
        {"a long frame from the start of a turn", 0.1f, 5.0f, true, true, true},
        {"standing still: the bob eases back", 4.8f, 4.6f, false, true, false},
        {"standing, the bob passes it", 4.6f, 4.8f, false, true, false},
        {"in the air", 4.6f, 4.8f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(footstepFalls(c.previous, c.phase, c.moving, c.onGround), c.falls);
    }
}

TEST(AudioRules, WalkingAtTheCamerasBobSpeedGivesOneStepPerTurnWhateverTheFrameRate) {
    // The camera advances the bob by 10 rad/s and wraps it at a full turn.
    for (const float dt : {1.0f / 144.0f, 1.0f / 60.0f, 1.0f / 20.0f, 0.25f}) {
        SCOPED_TRACE(dt);
        float phase = 0.0f, walked = 0.0f;
        int steps = 0;
        // Ten turns are about 62.8 rad. The coarsest frame adds 2.5 rad, so it stops after 26
        // frames at 65 rad, about 2.2 rad into the eleventh turn and short of the next footfall;
        // the count stays at ten.
        while (walked < 10.0f * turn) {
            const float previous = phase;
            phase += 10.0f * dt;
            walked += 10.0f * dt;
            // One subtraction is enough because even the longest frame advances less than a full
            // turn.
            if (phase > turn)
                phase -= turn;
            steps += footstepFalls(previous, phase, true, true) ? 1 : 0;
        }
        EXPECT_EQ(steps, 10);
    }
}

TEST(AudioRules, GroupGainIsTheMasterTimesTheGroupClampedToUnity) {
    struct Case {
        float master, effects, ambience;
        float effectsGain, ambienceGain;
    };
    // The last row shows that each volume is clamped before multiplying: master 2.0 counts as 1.0,
    // so effects give 0.5, where clamping just the product would give 1.0. The negative ambience
    // counts as 0.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.4f, 0.5f, 0.2f},  {0.0f, 1.0f, 1.0f, 0.0f, 0.0f},
        {1.0f, 0.0f, 0.7f, 0.0f, 0.7f}, {2.0f, 0.5f, -1.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        AudioSettings settings;
        settings.masterVolume = c.master;
        settings.effectsVolume = c.effects;
        settings.ambienceVolume = c.ambience;
        EXPECT_FLOAT_EQ(groupGain(settings, SoundGroup::Effects), c.effectsGain);
        EXPECT_FLOAT_EQ(groupGain(settings, SoundGroup::Ambience), c.ambienceGain);
    }
}

TEST(AudioRules, TheHeartbeatStartsTenSecondsBeforeTheEndAndRaces) {
    // An interval of 0 means no heartbeat, both before the last ten seconds and once the time is
    // up.
    EXPECT_EQ(heartbeatInterval(180.0f), 0.0f);
    EXPECT_EQ(heartbeatInterval(10.01f), 0.0f);
    EXPECT_EQ(heartbeatInterval(0.0f), 0.0f) << "the cave has collapsed";
    EXPECT_EQ(heartbeatInterval(-1.0f), 0.0f);
    EXPECT_NEAR(heartbeatInterval(10.0f), 1.0f, 1e-5f);
    float previous = heartbeatInterval(10.0f);
    // The loop stops at 0.5 because at 0 the interval drops to 0, which would fail the lower bound
    // of 0.4.
    for (float left = 9.5f; left > 0.0f; left -= 0.5f) {
        const float interval = heartbeatInterval(left);
        EXPECT_LT(interval, previous) << left;
        EXPECT_GE(interval, 0.4f) << "beats stay apart: " << left;
        previous = interval;
    }
}

TEST(AudioRules, TremorsGrowLouderAsTheTimeRunsDown) {
    EXPECT_GT(tremorGain(180.0f, 180.0f), 0.3f) << "the first tremor is heard";
    EXPECT_FLOAT_EQ(tremorGain(0.0f, 180.0f), 1.0f);
    float previous = 0.0f;
    // Steps of 20 from 180 reach 0 exactly, so the loudest tremor is included.
    for (float left = 180.0f; left >= 0.0f; left -= 20.0f) {
        const float gain = tremorGain(left, 180.0f);
        EXPECT_GT(gain, previous) << left;
        EXPECT_LE(gain, 1.0f);
        previous = gain;
    }
    // More time left than the limit is treated as the full limit, so the gain does not fall below
    // its starting value.
    EXPECT_FLOAT_EQ(tremorGain(250.0f, 180.0f), tremorGain(180.0f, 180.0f));
    EXPECT_FLOAT_EQ(tremorGain(10.0f, 0.0f), 1.0f) << "no limit: no growth to compute";
}

TEST(AudioRules, TheNearestTorchesWithinHearingGetTheSources) {
    // Seen from the origin the distances are 30, 5, 2, 10, 23, 50 and 5. Torches 1 and 6 tie at 5,
    // and the cases below expect the lower index first.
    const std::vector<glm::vec3> torches = {{30, 0, 0},  {5, 0, 0},  {0, 0, -2}, {0, 10, 0},
                                            {-23, 0, 0}, {0, 0, 50}, {3, 4, 0}};
    struct Case {
        const char* name;
        glm::vec3 listener;
        float hearing;
        std::size_t capacity;
        std::vector<std::size_t> chosen;
    };
    const Case cases[] = {
        {"all within hearing, nearest first", {0, 0, 0}, 24.0f, 8, {2, 1, 6, 3, 4}},
        {"the pool is smaller", {0, 0, 0}, 24.0f, 3, {2, 1, 6}},
        {"one source", {0, 0, 0}, 24.0f, 1, {2}},
        {"no sources", {0, 0, 0}, 24.0f, 0, {}},
        {"short hearing", {0, 0, 0}, 4.0f, 8, {2}},
        {"exactly at the hearing distance", {0, 0, 0}, 5.0f, 8, {2, 1, 6}},
        {"elsewhere in the cave", {29, 0, 0}, 10.0f, 8, {0}},
        {"out of hearing of all", {0, -100, 0}, 24.0f, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer must hold the largest capacity in the table, which is 8.
        std::size_t chosen[8] = {};
        const std::size_t count =
            chooseAudibleTorches(c.listener, torches.data(), torches.size(), c.hearing, chosen, c.capacity);
        // Just the first count entries are compared: the unused ones stay 0, which is also a valid
        // torch index.
        EXPECT_EQ(std::vector<std::size_t>(chosen, chosen + count), c.chosen);
    }
}

} // namespace
