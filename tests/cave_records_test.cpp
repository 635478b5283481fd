// Best escapes per cave: the shipped cave's runs stay in the file every game reads, generated caves'
// go beside it with their seed and generator; a later game's lines survive this one's saves.
#include "app/app.h"
#include "app/best_escapes.h"
#include "app/records.h"
#include "app/settings.h"
#include "level/level_data.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// The default seed and version of 0 mean the shipped cave. Date and quality are fixed, so two runs
// differ only in their time and their cave.
EscapeRecord run(double seconds, std::uint32_t seed = 0, std::uint32_t version = 0) {
    EscapeRecord record{seconds, "2026-12-14T19:30:05Z", "fast"};
    record.seed = seed;
    record.generatorVersion = version;
    return record;
}

// The reader of the games before generated caves: three fields a line, else the file is broken.
bool oldReaderAccepts(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        std::istringstream fields(line);
        std::string seconds, date, quality, extra;
        // The second half tries to read a fourth word and fails the line if there is one, which is
        // why a line with seed and generator must stay out of the shipped cave's file.
        if (!(fields >> seconds >> date >> quality) || (fields >> extra)) {
            return false;
        }
    }
    return true;
}

TEST(CaveRecordsFile, LinesReadAsTheirCave) {
    // The versions are built from the constant, so the cases for this generator and a newer one
    // still hold after it is raised.
    const std::string version = std::to_string(levelGeneratorVersion);
    const std::string later = std::to_string(levelGeneratorVersion + 1);
    struct Case {
        std::string line;
        bool accepted;
        bool foreign; // kept as it is, no run of this game's caves
        std::uint32_t seed;
    };
    // The words after the quality decide. None means the shipped cave; a seed with a generator up
    // to this one is a run; a higher generator or a sixth word makes the line foreign, which is
    // accepted but not counted. Seed 0, generator 0, a lone seed and 4294967296, one more than 32
    // bits hold, break the file.
    const Case cases[] = {
        {"90.000 2026-01-01T00:00:00Z full", true, false, 0}, // the old form: the shipped cave
        {"90.000 2026-01-01T00:00:00Z full 2027 " + version, true, false, 2027},       // a generated cave
        {"90.000 2026-01-01T00:00:00Z full 2027 1", true, false, 2027},                // an older generator's
        {"90.000 2026-01-01T00:00:00Z full 2027 " + later, true, true, 0},             // a newer generator's
        {"90.000 2026-01-01T00:00:00Z full 2027 " + version + " more", true, true, 0}, // a later field
        {"90.000 2026-01-01T00:00:00Z full 2027", false, false, 0},         // a seed without its generator
        {"90.000 2026-01-01T00:00:00Z full 0 " + version, false, false, 0}, // the shipped cave has none
        {"90.000 2026-01-01T00:00:00Z full 2027 0", false, false, 0},
        {"90.000 2026-01-01T00:00:00Z full -3 " + version, false, false, 0},
        {"90.000 2026-01-01T00:00:00Z full 4294967296 " + version, false, false, 0},
        {"90.000 2026-01-01T00:00:00Z full x2 " + version, false, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<EscapeRecord> read;
        std::vector<std::string> foreign;
        std::string why;
        ASSERT_EQ(parseEscapeRecords(c.line + "\n", read, why, &foreign), c.accepted)
            << c.line << ": " << why;
        if (!c.accepted) {
            EXPECT_NE(why.find("line 1"), std::string::npos) << why;
            continue;
        }
        // An accepted line lands in exactly one of the two lists, so that it is neither lost nor
        // written twice.
        ASSERT_EQ(foreign.size(), c.foreign ? 1u : 0u) << c.line;
        ASSERT_EQ(read.size(), c.foreign ? 0u : 1u) << c.line;
        if (c.foreign) {
            EXPECT_EQ(foreign[0], c.line);
        } else {
            EXPECT_EQ(read[0].seed, c.seed) << c.line;
            std::vector<EscapeRecord> again;
            // Writes the run out and reads it back: the text form must keep the seed, generator
            // and time. Here the parser is called without a foreign list.
            ASSERT_TRUE(parseEscapeRecords(escapeRecordsText(read), again, why)) << why;
            ASSERT_EQ(again.size(), 1u);
            EXPECT_EQ(again[0].seed, read[0].seed);
            EXPECT_EQ(again[0].generatorVersion, read[0].generatorVersion);
            EXPECT_EQ(again[0].seconds, read[0].seconds);
        }
    }
}

TEST(CaveRecordsKept, EachCaveHasItsOwnPlacesAndALaterGamesLinesStay) {
    TempTree tree;
    const std::string laterLine =
        "55.000 2026-01-01T00:00:00Z full 77 " + std::to_string(levelGeneratorVersion + 1);
    const std::string path = tree.write("caves.txt", "; written by a later game\n" + laterLine + "\n");
    std::ostringstream log;
    BestEscapes best;
    best.open(path, log);
    // The later game's line is no run here, yet the file must still hold it after each save below.
    EXPECT_TRUE(best.runs().empty());
    const std::uint32_t v = levelGeneratorVersion;
    // Places are counted within one cave: 90 s leads cave 2027, 80 s leads cave 31, and 95 s comes
    // second to the 90 s and not third behind the 80 s as well.
    EXPECT_EQ(best.record(run(90.0, 2027, v), log), 1u);
    EXPECT_EQ(best.record(run(80.0, 31, v), log), 1u) << "another cave's best is no rival";
    EXPECT_EQ(best.record(run(95.0, 2027, v), log), 2u);
    // Seed and generator together name a cave, so this 70 s neither takes first place from the 90
    // s nor counts among that cave's runs when the file is read again.
    EXPECT_EQ(best.record(run(70.0, 2027, v - 1), log), 1u)
        << "the same seed of an older generator is another cave";
    EXPECT_EQ(log.str(), "");

    const std::string text = readWholeFile(path);
    // The line breaks on both sides make this a search for the whole line, unchanged.
    EXPECT_NE(text.find("\n" + laterLine + "\n"), std::string::npos) << text;
    BestEscapes again;
    again.open(path, log);
    // The run of 0.0 s serves only to name the cave by its seed and generator; its time plays no
    // part in the match.
    EXPECT_EQ(caveRuns(again.runs(), run(0.0, 2027, v)).size(), 2u);
    EXPECT_EQ(caveRuns(again.runs(), run(0.0, 31, v)).size(), 1u);
    EXPECT_EQ(caveRuns(again.runs(), run(0.0)).size(), 0u);

    // A cave full of runs pushes out its own slowest, never another cave's.
    for (std::size_t i = 0; i < keptEscapes; ++i) {
        again.record(run(100.0 + static_cast<double>(i), 31, v), log);
    }
    EXPECT_EQ(caveRuns(again.runs(), run(0.0, 31, v)).size(), keptEscapes);
    EXPECT_EQ(caveRuns(again.runs(), run(0.0, 2027, v)).size(), 2u);
    EXPECT_NE(readWholeFile(path).find("\n" + laterLine + "\n"), std::string::npos);
}

// Through the records policy: the shipped cave's runs stay in the file games before generated caves
// read, in their form, and a generated cave's go beside it.
TEST(CaveRecordsKept, TheShippedCavesFileStaysReadableByEarlierGames) {
    TempTree tree;
    CommandLineOptions options;
    options.recordsGiven = true;
    options.records = tree.write("best.txt", "88.000 2026-01-01T00:00:00Z full\n");
    Records records;
    openRecords(records, options);
    // The cave has to be shown before the escape is recorded, since recordEscape is given no seed
    // and files the run under the cave shown last.
    showCaveRecords(records, 2027, 84.25);
    recordEscape(records, 92.0, "fast");
    EXPECT_EQ(records.bestLines[0], "Best escapes");
    showCaveRecords(records, shippedCaveSeed, 0.0);
    recordEscape(records, 99.0, "full");
    // Second of 88 and 99. Had the 92 s of cave 2027 counted here, this would be place 3.
    EXPECT_EQ(records.lastEscapePlace, 2u) << "behind the 88 s in the file";

    const std::string shipped = readWholeFile(options.records);
    EXPECT_TRUE(oldReaderAccepts(shipped)) << shipped;
    EXPECT_NE(shipped.find("88.000 "), std::string::npos);
    EXPECT_EQ(shipped.find("92.000"), std::string::npos) << shipped;
    const std::string caves = readWholeFile(tree.path("best-caves.txt"));
    EXPECT_NE(caves.find("92.000 "), std::string::npos) << caves;
    // Seed and generator must be the last words of the line, the form that the parser above reads
    // as a generated cave's run.
    EXPECT_NE(caves.find(" 2027 " + std::to_string(levelGeneratorVersion) + "\n"), std::string::npos)
        << caves;
}

// A records path refused as no regular file keeps no generated caves' file beside it either.
TEST(CaveRecordsKept, ARefusedRecordsPathHasNoCavesFileBesideIt) {
    TempTree tree;
    CommandLineOptions options;
    options.recordsGiven = true;
    // A directory stands where the records file should be.
    options.records = tree.makeDirectory("folder");
    Records records;
    openRecords(records, options);
    showCaveRecords(records, 2027, 84.25);
    recordEscape(records, 92.0, "fast");
    EXPECT_EQ(records.lastEscapePlace, 1u) << "the run still counts for the session";
    // The name that the path rule would give for "folder", so a file written there despite the
    // refusal is found.
    EXPECT_FALSE(std::filesystem::exists(tree.path("folder-caves.txt")));
}

TEST(CaveRecordsPaths, TheCavesFileSitsBesideTheRecords) {
    // "-caves" goes in before the extension, a name without one gets ".txt", and an empty path
    // stays empty, so no file name is made up where no records are kept.
    EXPECT_EQ(caveEscapeRecordsPath("/d/best_escapes.txt"), "/d/best_escapes-caves.txt");
    EXPECT_EQ(caveEscapeRecordsPath("/d/records"), "/d/records-caves.txt");
    EXPECT_EQ(caveEscapeRecordsPath(""), "");
}

TEST(WonLine, SpeaksOfThisCaveAndItsProvenRoute) {
    // The expected times come from escapeTimeText itself, so the cases check the wording and not
    // how a time is written.
    const std::string t = escapeTimeText(90.0);
    const std::string b = escapeTimeText(80.0);
    const std::string r = escapeTimeText(84.0);
    const std::string fast = escapeTimeText(70.0);
    struct Case {
        std::size_t place;
        double seconds, best;
        std::uint32_t seed;
        double route;
        std::string line;
    };
    // Place 0 reads like any place behind the first. The route is named only for a generated cave:
    // 70 s against 84 s is faster than the proven route, while 90 s leaves 84 s as the time to
    // beat.
    const Case cases[] = {
        {1, 90.0, 90.0, 0, 0.0, "New best! " + t},
        {2, 90.0, 80.0, 0, 0.0, "Your escape: " + t + " - the best to beat is " + b},
        {0, 90.0, 80.0, 0, 0.0, "Your escape: " + t + " - the best to beat is " + b},
        {1, 90.0, 90.0, 2027, 84.0, "New best in this cave! " + t + " - the time to beat is " + r},
        {1, 70.0, 70.0, 2027, 84.0,
         "New best in this cave! " + fast + " - faster than the proven route (" + r + ")"},
        {3, 90.0, 80.0, 2027, 84.0,
         "Your escape: " + t + " - this cave's best is " + b + ", the time to beat is " + r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wonLineText(c.place, c.seconds, c.best, c.seed, c.route), c.line);
    }
}

} // namespace
