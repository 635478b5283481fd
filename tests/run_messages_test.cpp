// What a run tells the player, as pure timing: the hint of the first seconds, the messages the
// run's events bring (with and without captions) and how they age, and the end screens' summary.
#include "render/menu_screens.h"
#include "render/run_messages.h"
#include "world/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> shown(const RunMessages& messages) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < messages.count(); ++i) {
        texts.emplace_back(messages.text(i));
    }
    return texts;
}

TEST(RunHint, ShowsAtTheStartAndFadesOut) {
    const struct {
        float elapsed;
        float opacity;
    } cases[] = {{0.0f, 1.0f}, {5.5f, 1.0f}, {6.25f, 0.5f}, {7.0f, 0.0f}, {60.0f, 0.0f}};
    for (const auto& c : cases) {
        SessionState session;
        session.elapsedTime = c.elapsed;
        EXPECT_NEAR(hintOpacity(session), c.opacity, 1e-5f) << c.elapsed;
    }
}

struct EventCase {
    std::string what;
    WorldEvents events;
    int keyCount; // after the step
    bool captions;
    std::vector<std::string> expected;
};

TEST(RunMessagesTest, EachEventSaysWhatHappened) {
    WorldEvents key, knock, tremor;
    key.keyTaken = true;
    knock.doorKnock = true;
    tremor.tremorStarted = true;
    const std::vector<EventCase> cases = {
        {"first key", key, 1, false, {keyOneMessage}},
        {"second key", key, 2, false, {keyTwoMessage}},
        {"first key, captions", key, 1, true, {keyOneMessage, chimeCaption}},
        {"knock with one key", knock, 1, false, {oneKeyMissingMessage}},
        {"knock with none", knock, 0, false, {twoKeysMissingMessage}},
        {"knock, captions", knock, 1, true, {knockCaption, oneKeyMissingMessage}},
        // The warning came a second before; the shake itself only has its sound.
        {"tremor", tremor, 0, false, {}},
        {"tremor, captions", tremor, 0, true, {rumbleCaption}},
        {"nothing", WorldEvents{}, 0, true, {}},
    };
    for (const EventCase& c : cases) {
        RunMessages messages;
        SessionState session;
        session.elapsedTime = 30.0f;
        session.keyCount = c.keyCount;
        session.tremorActive = c.events.tremorStarted;
        const std::size_t added = messages.notePlayingFrame(session, c.events, 0.02f, c.captions);
        EXPECT_EQ(shown(messages), c.expected) << c.what;
        EXPECT_EQ(added, c.expected.size()) << c.what;
    }
}

TEST(RunMessagesTest, TheTremorIsAnnouncedOnceASecondBeforeItShakes) {
    RunMessages messages;
    SessionState session;
    int said = 0;
    float saidAt = -1.0f;
    // 25 s of play at 0.25 s per frame: the first tremor at 20 s of play.
    for (int frame = 1; frame <= 100; ++frame) {
        const float dt = 0.25f;
        session.elapsedTime += dt;
        session.tremorTimer += dt;
        WorldEvents events;
        if (session.tremorTimer >= 20.0f && !session.tremorActive) {
            session.tremorActive = true;
            session.tremorTimer = 0.0f;
            events.tremorStarted = true;
        }
        if (messages.notePlayingFrame(session, events, dt, false) > 0) {
            ++said;
            saidAt = session.elapsedTime;
            EXPECT_STREQ(messages.text(messages.count() - 1), tremorMessage);
        }
    }
    EXPECT_EQ(said, 1);
    EXPECT_FLOAT_EQ(saidAt, 19.0f);
}

TEST(RunMessagesTest, MessagesFadeOutMakeRoomAndANewRunStartsEmpty) {
    RunMessages messages;
    SessionState session;
    session.elapsedTime = 10.0f;
    WorldEvents knock;
    knock.doorKnock = true;
    messages.notePlayingFrame(session, knock, 0.1f, false);
    EXPECT_FLOAT_EQ(messages.opacity(0), 1.0f);
    session.elapsedTime = 13.0f;
    messages.notePlayingFrame(session, WorldEvents{}, 3.0f, false); // 3 s old: fading
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_NEAR(messages.opacity(0), 0.5f / RunMessages::fade, 1e-5f);
    // Knocking again starts the same message over instead of stacking a copy.
    messages.notePlayingFrame(session, knock, 0.0f, false);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_FLOAT_EQ(messages.opacity(0), 1.0f);
    messages.notePlayingFrame(session, WorldEvents{}, RunMessages::lifetime, false);
    EXPECT_EQ(messages.count(), 0u) << "gone after its lifetime";

    // More than fit: the oldest makes room.
    WorldEvents key;
    key.keyTaken = true;
    session.keyCount = 1;
    messages.notePlayingFrame(session, knock, 0.1f, true); // knock caption, locked
    messages.notePlayingFrame(session, key, 0.1f, true);   // key 1, chime
    EXPECT_EQ(shown(messages), (std::vector<std::string>{oneKeyMissingMessage, keyOneMessage, chimeCaption}));

    // The clock went back: a new run, nothing left of the old one.
    session.elapsedTime = 0.25f;
    messages.notePlayingFrame(session, WorldEvents{}, 0.25f, true);
    EXPECT_EQ(messages.count(), 0u);
}

TEST(RunSummaryTest, SaysTheTimeAndTheKeys) {
    const struct {
        GameState state;
        float elapsed;
        int keys;
        const char* expected;
    } cases[] = {
        {GameState::Won, 83.9f, 2, "Time taken 1:23.9 - keys found 2 of 2"},
        {GameState::Won, 5.0f, 2, "Time taken 0:05.0 - keys found 2 of 2"},
        {GameState::Won, 149.76f, 2, "Time taken 2:29.8 - keys found 2 of 2"}, // as the records show it
        {GameState::Lost, 180.2f, 1, "Time out (3:00.0) - keys found 1 of 2"},
        {GameState::Lost, 180.0f, 0, "Time out (3:00.0) - keys found 0 of 2"},
        {GameState::Playing, 20.0f, 1, ""},
    };
    for (const auto& c : cases) {
        SessionState session;
        session.gameState = c.state;
        session.elapsedTime = c.elapsed;
        session.keyCount = c.keys;
        char text[64];
        writeRunSummary(session, text, sizeof text);
        EXPECT_STREQ(text, c.expected);
    }
    // A short buffer is cut, never overrun.
    SessionState session;
    session.gameState = GameState::Won;
    char tiny[8];
    writeRunSummary(session, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Time ta");
}

} // namespace
