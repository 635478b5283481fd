// Best escapes: kept best first, written whole, a broken file moved aside and never trusted.
#include "app/best_escapes.h"
#include "app/player_settings.h"
#include "app/settings.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The date is fixed and well formed so that it passes the parser; the tests vary only the time
// and, once, the quality.
EscapeRecord run(double seconds, const char* quality = "fast") {
    return {seconds, "2026-12-14T19:30:05Z", quality};
}

// 61.25 and 83.5 have exact binary values and need no more than three decimals, so the doubles can
// be compared with plain equality after the trip through text.
TEST(EscapeRecordsFile, ReadsWhatItWritesAndRefusesAnythingElse) {
    const std::vector<EscapeRecord> written = {run(61.25), run(83.5, "full")};
    std::vector<EscapeRecord> read;
    std::string why;
    ASSERT_TRUE(parseEscapeRecords(escapeRecordsText(written), read, why)) << why;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].seconds, 61.25);
    EXPECT_EQ(read[1].quality, "full");
    EXPECT_EQ(read[1].date, "2026-12-14T19:30:05Z");

    // The blank line and the note are skipped. The vector still holds the 61.25 run from the first
    // parse, so a front of 80 also shows that parsing replaces old content rather than adding to
    // it.
    ASSERT_TRUE(parseEscapeRecords("90 2026-01-01T00:00:00Z full\n\n; note\n80 2026-01-01T00:00:00Z fast\n",
                                   read, why));
    EXPECT_EQ(read.front().seconds, 80.0) << "put best first whatever the order in the file";

    const std::pair<const char*, const char*> broken[] = {
        {"abc 2026-01-01T00:00:00Z full\n", "line 1"},
        {"90 2026-01-01 full\n", "line 1"},      // no time of day
        {"90 2026-01-01T00:00:00Z\n", "line 1"}, // no quality
        {"90 2026-01-01T00:00:00Z full extra\n", "line 1"},
        {"; ok\n-5 2026-01-01T00:00:00Z full\n", "line 2"}, // no negative times
        {"nan 2026-01-01T00:00:00Z full\n", "line 1"},
        {"1e300 2026-01-01T00:00:00Z full\n", "line 1"},
        {"90 2026-01-01T00:00:00Z FULL\x01\n", "line 1"},
    };
    for (const auto& [text, where] : broken) {
        EXPECT_FALSE(parseEscapeRecords(text, read, why)) << text;
        EXPECT_NE(why.find(where), std::string::npos) << text << ": " << why;
    }
}

TEST(BestEscapesKept, EveryEscapeTakesItsPlaceAndTheFileFollows) {
    TempTree tree;
    const std::string path = tree.path("data/tobolt-pellix/best_escapes.txt");
    std::ostringstream log;
    BestEscapes best;
    best.open(path, log);
    EXPECT_TRUE(best.runs().empty()) << "no file yet: no records, no line";
    // The result is the run's place counted from 1. 80 goes before 90, the first 85 lands between
    // them and the second 85 behind its equal, giving 80, 85, 85, 90.
    EXPECT_EQ(best.record(run(90.0), log), 1u);
    EXPECT_EQ(best.record(run(80.0), log), 1u);
    EXPECT_EQ(best.record(run(85.0), log), 2u);
    EXPECT_EQ(best.record(run(85.0), log), 3u) << "a tie goes after the older run";
    EXPECT_EQ(log.str(), "");

    // A second object shares no memory with the first, so the four runs it shows can only come
    // from the file.
    BestEscapes again;
    again.open(path, log);
    ASSERT_EQ(again.runs().size(), 4u);
    EXPECT_EQ(again.runs()[0].seconds, 80.0);
    EXPECT_EQ(again.runs()[3].seconds, 90.0);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // Only the best are kept: a slower run past them has no place.
    for (std::size_t i = again.runs().size(); i < keptEscapes; ++i) {
        // The count starts at 4, so the fillers are 104, 105 and so on, each slower than the last
        // and placed at the end until the list is full.
        again.record(run(100.0 + static_cast<double>(i)), log);
    }
    // A place of 0 means the run was not kept.
    EXPECT_EQ(again.record(run(1000.0), log), 0u);
    EXPECT_EQ(again.record(run(10.0), log), 1u);
    EXPECT_EQ(again.runs().size(), keptEscapes);
}

TEST(BestEscapesKept, ABrokenFileIsNamedMovedAsideAndNotOverwritten) {
    TempTree tree;
    // The time and the quality are good here; the word in place of the date is enough to refuse
    // the file.
    const std::string content = "83.5 yesterday full\n";
    const std::string path = tree.write("best_escapes.txt", content);
    std::ostringstream log;
    BestEscapes best;
    best.open(path, log);
    EXPECT_TRUE(best.runs().empty());
    EXPECT_EQ(log.str(), "ERROR: Your best escapes '" + path +
                             "' cannot be used (line 1 is no escape); starting afresh, and keeping it as '" +
                             path + ".broken'.\n");
    EXPECT_EQ(readWholeFile(path + ".broken"), content);
    // Saving after the move creates a new file under the old name and must leave the one set aside
    // byte for byte as it was.
    best.record(run(70.0), log);
    EXPECT_EQ(readWholeFile(path + ".broken"), content);
    EXPECT_NE(readWholeFile(path).find("70.000"), std::string::npos);
}

TEST(BestEscapesKept, AFileThatCannotBeWrittenCostsOneLineNotTheRun) {
    TempTree tree;
    // A plain file named like the folder makes the path impossible to create, even for root, whom
    // permission bits would not stop.
    tree.write("data", "a file where the folder should be");
    std::ostringstream log;
    BestEscapes best;
    best.open(tree.path("data/best_escapes.txt"), log);
    EXPECT_EQ(best.record(run(70.0), log), 1u);
    // Searching backwards from position 0 can match only at the start, so this also shows that
    // opening logged nothing before the failed save.
    EXPECT_EQ(log.str().rfind("ERROR: Could not keep this escape in '", 0), 0u) << log.str();
    EXPECT_EQ(best.runs().size(), 1u);
}

} // namespace

// The game's own savers killed at any moment: the records and the player's settings file are always
// whole, so the next start reads them without a word.
TEST(BestEscapesKept, KilledWhileSavingRecordsAndSettingsNeverLeavesABrokenFile) {
    // The tree outlives the rounds, so each saver starts from whatever the previous kill left
    // behind.
    TempTree tree;
    const std::string records = tree.path("data/best_escapes.txt");
    const std::string config = tree.path("config");
    // The delay before the kill varies from 20 to just under 80 ms: round 0 waits 20 ms, round 1
    // 27.919 ms and round 8 23.352 ms, so the kills fall at different points of the saving.
    for (int round = 0; round < 30; ++round) {
        ChildProcess saver([&] {
            std::ostringstream quiet;
            BestEscapes best;
            best.open(records, quiet);
            PlayerSettings own(config);
            own.open(SettingsFile::Camera, defaultCameraSettingsPath, "", quiet);
            for (int i = 0;; ++i) {
                // 37 and 500 share no factor, so the times pass through all 500 values from 50 to
                // 549 before repeating, fast and slow mixed: 50, 87, 124.
                best.record(run(50.0 + (i * 37) % 500), quiet);
                own.save(SettingsFile::Camera, "camera", "sensitivity",
                         std::to_string(0.01 + (i % 90) * 0.001), quiet);
            }
        });
        ::usleep(static_cast<useconds_t>(20000 + (round * 7919) % 60000));
        ::kill(saver.pid(), SIGKILL);
        // The child has to be gone before the same files are opened here, or the check could meet
        // a save still going on.
        saver.finish(std::chrono::seconds(10));

        std::ostringstream log;
        BestEscapes best;
        best.open(records, log);
        PlayerSettings own(config);
        own.open(SettingsFile::Camera, defaultCameraSettingsPath, "", log);
        // A kill before the first save leaves no records file, which is no error either.
        ASSERT_EQ(log.str().find("ERROR"), std::string::npos) << "round " << round << ": " << log.str();
        ASSERT_FALSE(fs::exists(records + ".broken"));
    }
}
