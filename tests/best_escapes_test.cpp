// Best escapes: kept best first, written whole, a broken file moved aside and never trusted.
#include "app/best_escapes.h"
#include "app/player_settings.h"
#include "app/settings.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Every record made here has the same date, so the places the tests expect come from the seconds
// alone.
EscapeRecord run(double seconds, const char* quality = "fast") {
    return {seconds, "2026-12-14T19:30:05Z", quality};
}

// One format for a run's time wherever it shows: minutes, seconds and tenths, rounded to the tenth.
TEST(EscapeTime, ReadsAsMinutesSecondsAndTenths) {
    // Rounding comes before the split into fields, so it carries: 59.96 becomes 60.0 and shows as
    // 1:00.0, not 0:60.0. Hours appear from 3600 seconds on, with the minutes then padded to two
    // digits. Negative and NaN times read as zero, and huge ones stop at 1000000 hours.
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {149.8, "2:29.8"},      {149.76, "2:29.8"},       {0.0, "0:00.0"},
        {0.04, "0:00.0"},       {5.0, "0:05.0"},          {59.94, "0:59.9"},
        {59.96, "1:00.0"},      {119.95, "2:00.0"},       {3599.9, "59:59.9"},
        {3599.96, "1:00:00.0"}, {3723.4, "1:02:03.4"},    {90000.0, "25:00:00.0"},
        {-3.0, "0:00.0"},       {std::nan(""), "0:00.0"}, {1e300, "1000000:00:00.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeTimeText(c.seconds), c.expected) << c.seconds;
    }
}

TEST(EscapeRecordsFile, ReadsWhatItWritesAndRefusesAnythingElse) {
    // 61.25 and 83.5 are exact in binary and need no more than three decimals, so they can be
    // compared with plain equality after the trip through text.
    const std::vector<EscapeRecord> written = {run(61.25), run(83.5, "full")};
    std::vector<EscapeRecord> read;
    std::string why;
    ASSERT_TRUE(parseEscapeRecords(escapeRecordsText(written), read, why)) << why;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].seconds, 61.25);
    EXPECT_EQ(read[1].quality, "full");
    EXPECT_EQ(read[1].date, "2026-12-14T19:30:05Z");

    // `read` still holds the two earlier runs. The new result has to replace them, since a
    // leftover 61.25 would stand ahead of 80. Blank lines and lines starting with a semicolon are
    // skipped.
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
    // `record` returns the run's place counted from 1. 90 is first, 80 goes ahead of it, 85 lands
    // between them at 2 and the second 85 at 3, leaving 80, 85, 85, 90.
    EXPECT_EQ(best.record(run(90.0), log), 1u);
    EXPECT_EQ(best.record(run(80.0), log), 1u);
    EXPECT_EQ(best.record(run(85.0), log), 2u);
    EXPECT_EQ(best.record(run(85.0), log), 3u) << "a tie goes after the older run";
    EXPECT_EQ(log.str(), "");

    BestEscapes again;
    // A second object has only the file to learn from, so the checks below prove what was saved,
    // not what `best` still has in memory.
    again.open(path, log);
    ASSERT_EQ(again.runs().size(), 4u);
    EXPECT_EQ(again.runs()[0].seconds, 80.0);
    EXPECT_EQ(again.runs()[3].seconds, 90.0);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // Only the best are kept: a slower run past them has no place.
    for (std::size_t i = again.runs().size(); i < keptEscapes; ++i) {
        // Starts from the four runs already read, so the times go 104, 105 and so on, each slower
        // than the one before, until the list is exactly full.
        again.record(run(100.0 + static_cast<double>(i)), log);
    }
    // Place 0 means the run was not kept: the list is full and 1000 is slower than all of it. The
    // 10 that follows takes first place and pushes the slowest run out, so the size stays the
    // same.
    EXPECT_EQ(again.record(run(1000.0), log), 0u);
    EXPECT_EQ(again.record(run(10.0), log), 1u);
    EXPECT_EQ(again.runs().size(), keptEscapes);
}

TEST(BestEscapesKept, ABrokenFileIsNamedMovedAsideAndNotOverwritten) {
    TempTree tree;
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
    // This save writes a new file at the original path. The copy moved aside must keep its bytes,
    // and the new file holds the time with three decimals.
    best.record(run(70.0), log);
    EXPECT_EQ(readWholeFile(path + ".broken"), content);
    EXPECT_NE(readWholeFile(path).find("70.000"), std::string::npos);
}

TEST(BestEscapesKept, AFileThatCannotBeWrittenCostsOneLineNotTheRun) {
    TempTree tree;
    // With a regular file where a folder is needed, nothing can be created below it, whatever
    // rights the user running the tests has.
    tree.write("data", "a file where the folder should be");
    std::ostringstream log;
    BestEscapes best;
    best.open(tree.path("data/best_escapes.txt"), log);
    EXPECT_EQ(best.record(run(70.0), log), 1u);
    // `rfind` with position 0 matches only at the start of the text, so this also shows that
    // `open` logged nothing before the failed save.
    EXPECT_EQ(log.str().rfind("ERROR: Could not keep this escape in '", 0), 0u) << log.str();
    EXPECT_EQ(best.runs().size(), 1u);
}

// A path named for the records that is no regular file is refused in one line and left exactly as it
// was: not renamed, not replaced by the next save. A named text file is moved aside whole.
TEST(BestEscapesKept, ANamedPathThatIsNoRegularFileIsLeftAsItIs) {
    TempTree tree;
    const std::string good = tree.write("good.txt", "80.000 2026-01-01T00:00:00Z full\n");
    const std::string fifo = tree.path("fifo");
    // A plain open of a FIFO for reading waits until a writer comes, and none does here, so an
    // `open` that did not check the kind of file first would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = tree.makeDirectory("folder");
    tree.write("folder/inside.txt", "the player's");
    const std::string link = tree.path("link");
    // The link leads to a valid records file, so the refusal can only be about the link itself.
    // The target's content is compared again after the loop.
    fs::create_symlink(good, link);
    std::vector<std::pair<std::string, const char*>> cases = {
        {fifo, "it is a FIFO"}, {folder, "it is a directory"}, {link, "it is a symbolic link"}};
    const std::string device = tree.path("null");
    // Making a device node usually needs root on Linux, so this case joins the list only where the
    // call succeeds; the size check after the loop relies on that.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        cases.emplace_back(device, "it is a character device");
    }
    for (const auto& [path, why] : cases) {
        std::ostringstream log;
        BestEscapes best;
        best.open(path, log, BestEscapes::Place::Named);
        EXPECT_EQ(log.str(), "ERROR: Your best escapes '" + path + "' cannot be used (" + why +
                                 "); it is left as it is, and this game's escapes are not kept.\n");
        EXPECT_EQ(best.record(run(70.0), log), 1u) << "the run still counts for the session";
        const std::string lines = log.str();
        // Counted after both `open` and `record`: the refusal is the one line, and the later run
        // must not add a second about saving.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
        EXPECT_FALSE(fs::exists(path + ".broken")) << path;
    }
    // Checked after `record` has run on each path, so a save that renamed a new file over the FIFO
    // or the link would show up here.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(readWholeFile(folder + "/inside.txt"), "the player's");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readWholeFile(good), "80.000 2026-01-01T00:00:00Z full\n");
    if (cases.size() == 4) {
        EXPECT_TRUE(fs::is_character_file(device));
    }

    const std::string text = tree.write("notes.txt", "Not a records file.\n");
    std::ostringstream log;
    BestEscapes best;
    // The same named place, but with a regular file: unreadable text is moved aside here, while
    // the paths above had to stay where they were.
    best.open(text, log, BestEscapes::Place::Named);
    EXPECT_NE(log.str().find("keeping it as '" + text + ".broken'"), std::string::npos) << log.str();
    EXPECT_EQ(readWholeFile(text + ".broken"), "Not a records file.\n");
}

// Two games with one records file: each adds its escape to what the file holds when it saves.
TEST(BestEscapesKept, TwoGamesKeepEachOthersEscapes) {
    TempTree tree;
    const std::string path = tree.path("best_escapes.txt");
    std::ostringstream log;
    BestEscapes first, second;
    first.open(path, log);
    second.open(path, log);
    EXPECT_EQ(first.record(run(90.0), log), 1u);
    // `second` opened before the 90 was saved, so it can answer 2 only by reading the file again
    // as it records. In the same way `first` must find the 95 to put its 99 third.
    EXPECT_EQ(second.record(run(95.0), log), 2u) << "the first game's escape is ahead of it";
    EXPECT_EQ(first.record(run(99.0), log), 3u);
    EXPECT_EQ(log.str(), "");

    // And at the same moment, from two processes.
    const auto recorder = [&](double from) {
        // `from` is copied because the outer lambda's parameter is gone by the time the child runs
        // this; `path` belongs to the test and outlives both children.
        return [&path, from] {
            std::ostringstream quiet;
            BestEscapes best;
            best.open(path, quiet);
            for (int i = 0; i < 15; ++i) {
                best.record(run(from + i), quiet);
            }
            // A failed expectation in the child would not reach the parent, so the exit status
            // carries the result. `_Exit` ends the child without running exit handlers or static
            // destructors.
            if (!quiet.str().empty()) {
                std::_Exit(1);
            }
        };
    };
    // Both children start before either is waited for, so their saves overlap.
    ChildProcess a(recorder(100.0)), b(recorder(200.0));
    ASSERT_EQ(a.finish(std::chrono::seconds(60)).exitStatus, 0);
    ASSERT_EQ(b.finish(std::chrono::seconds(60)).exitStatus, 0);
    BestEscapes all;
    all.open(path, log);
    // Three runs from above plus 15 from each process. A save that overwrote the other process's
    // run would leave fewer, and `keptEscapes` must be at least 33 for this count to hold.
    EXPECT_EQ(all.runs().size(), 33u) << readWholeFile(path);
}

// Whatever the reader takes, written back, reads back the same: generated records in generated
// spellings, times at the edges of what the file keeps included.
TEST(EscapeRecordsFile, WhatIsReadIsWrittenSoThatItReadsBackEqual) {
    // The fixed seed repeats the same texts on each run of a build. Another compiler may draw them
    // differently, because several draws share one expression and their order is unspecified.
    std::mt19937 random(34);
    const char* const times[] = {"0.0004", "0.0005", "86399.9996", "86399.9994", "1e-300", "61.2504",
                                 "7",      "1e2",    "0x1p4",      "  12.5",     "3.14159"};
    const char* const separators[] = {" ", "  ", "\t", " \t "};
    // The empty ending runs a record into whatever follows it, be that the next record or a note,
    // or leaves the last line without a newline.
    const char* const endings[] = {"\n", "\r\n", ""};
    int accepted = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
        const int lines = static_cast<int>(random() % 6);
        for (int line = 0; line < lines; ++line) {
            const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
            std::string seconds = random() % 2 == 0 ? pick(times) : std::to_string((random() % 900000) / 7.0);
            char date[32];
            const auto below = [&](unsigned bound) { return static_cast<unsigned>(random() % bound); };
            // The bounds reach past the calendar, with month 0, day 0 and hour 24 among the
            // values, so impossible dates turn up as well as real ones.
            std::snprintf(date, sizeof date, "20%02u-%02u-%02uT%02u:%02u:%02uZ", below(100), below(13),
                          below(32), below(25), below(60), below(61));
            const std::string sep = pick(separators);
            text += seconds + sep + date + sep + (random() % 2 ? "full" : "fast") + pick(endings);
            if (random() % 5 == 0) {
                text += "; a note\n";
            }
        }
        std::vector<EscapeRecord> read, again;
        std::string why;
        if (!parseEscapeRecords(text, read, why)) {
            continue;
        }
        ++accepted;
        // The first reading must already be rounded to what the file keeps. If 61.2504 stayed as
        // it is, it would be written as 61.250 and fail the exact comparison below.
        ASSERT_TRUE(parseEscapeRecords(escapeRecordsText(read), again, why)) << text << ": " << why;
        ASSERT_EQ(again.size(), read.size()) << text;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(again[i].seconds, read[i].seconds) << text;
            EXPECT_EQ(again[i].date, read[i].date) << text;
            EXPECT_EQ(again[i].quality, read[i].quality) << text;
        }
    }
    // Refused texts are skipped, so without this count a reader that refused everything would
    // pass.
    EXPECT_GT(accepted, 200);

    // The edges themselves: a time that the file would keep as 0 or as a whole day is no run; a
    // byte-order mark before the first line is no reason to drop the records.
    std::vector<EscapeRecord> read;
    std::string why;
    // At three decimals 0.0004 and 1e-300 become 0.000, and 86399.9996 becomes 86400.000, a whole
    // day.
    for (const char* time : {"0.0004", "86399.9996", "1e-300"}) {
        EXPECT_FALSE(parseEscapeRecords(std::string(time) + " 2026-01-01T00:00:00Z full\n", read, why))
            << time;
    }
    // The literal is split because a hex escape takes in all the hex digits after it: joined,
    // `\xBF80` would be read as one escape.
    ASSERT_TRUE(parseEscapeRecords("\xEF\xBB\xBF"
                                   "80.5 2026-01-01T00:00:00Z full\n",
                                   read, why))
        << why;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].seconds, 80.5);
}

} // namespace

// The game's own savers killed at any moment: the records and the player's settings file are always
// whole, so the next start reads them without a word.
TEST(BestEscapesKept, KilledWhileSavingRecordsAndSettingsNeverLeavesABrokenFile) {
    TempTree tree;
    const std::string records = tree.path("data/best_escapes.txt");
    const std::string config = tree.path("config");
    // All rounds share one tree, so each saver starts from what the last killed one left behind.
    // The wait before the kill varies between 20 and 80 milliseconds: 20000 microseconds in round
    // 0, 27919 in round 1.
    for (int round = 0; round < 30; ++round) {
        ChildProcess saver([&] {
            std::ostringstream quiet;
            BestEscapes best;
            best.open(records, quiet);
            PlayerSettings own(config);
            own.open(SettingsFile::Camera, defaultCameraSettingsPath, "", quiet);
            // The loop has no end of its own; only SIGKILL stops it, and as that cannot be caught,
            // no cleanup runs.
            for (int i = 0;; ++i) {
                // 37 shares no factor with 500, so the times run through 500 different values from
                // 50 to 549 before repeating, in mixed order, and faster runs keep changing the
                // list.
                best.record(run(50.0 + (i * 37) % 500), quiet);
                own.save(SettingsFile::Camera, "camera", "sensitivity",
                         std::to_string(0.01 + (i % 90) * 0.001), quiet);
            }
        });
        ::usleep(static_cast<useconds_t>(20000 + (round * 7919) % 60000));
        ::kill(saver.pid(), SIGKILL);
        // The saver must be gone before the files are read, or its writes could still change them
        // during the checks.
        saver.finish(std::chrono::seconds(10));

        std::ostringstream log;
        BestEscapes best;
        best.open(records, log);
        PlayerSettings own(config);
        own.open(SettingsFile::Camera, defaultCameraSettingsPath, "", log);
        ASSERT_EQ(log.str().find("ERROR"), std::string::npos) << "round " << round << ": " << log.str();
        ASSERT_FALSE(fs::exists(records + ".broken"));
    }
}
