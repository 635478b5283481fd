/*
 * Files finished escapes by the seed of the cave in play, the shipped cave's in one record file
 * and other caves' in a second, and builds the lines that show them. Opening the files, changing
 * cave and recording a run each rebuild the best lines from the file the current seed selects. The
 * seed and route time stay in Records between calls, so showCaveRecords must have set them for the
 * cave being played before recordEscape runs.
 */
#include "app/records.h"

#include "app/app.h"
#include "app/settings.h"
#include "level/level_data.h"

#include <ctime>
#include <iostream>

namespace {

// Fills in only what identifies the cave; recordEscape builds its run on it and refreshBestLines
// looks runs up with it.
EscapeRecord caveInPlay(const Records& records) {
    EscapeRecord cave;
    cave.seed = records.caveSeed;
    cave.generatorVersion = records.caveSeed == shippedCaveSeed ? 0 : levelGeneratorVersion;
    return cave;
}

BestEscapes& fileOf(Records& records) {
    return records.caveSeed == shippedCaveSeed ? records.bestEscapes : records.caveEscapes;
}

} // namespace

void openRecords(Records& records, const CommandLineOptions& options) {
    const std::string path = options.recordsGiven ? options.records : defaultEscapeRecordsPath();
    const BestEscapes::Place place =
        options.recordsGiven ? BestEscapes::Place::Named : BestEscapes::Place::GameFolder;
    // This open comes first because the path it leaves, empty or not, decides whether the second
    // file gets one.
    records.bestEscapes.open(path, std::cout, place);
    // A path refused for the records is no place to put a file beside either.
    records.caveEscapes.open(records.bestEscapes.path().empty() ? std::string() : caveEscapeRecordsPath(path),
                             std::cout, place);
    records.scriptRecordsNamed = options.recordsGiven;
    refreshBestLines(records);
}

bool keepsEscape(const Records& records, bool demoOrPreview, bool scripted) {
    return !demoOrPreview && (!scripted || records.scriptRecordsNamed);
}

void showCaveRecords(Records& records, std::uint32_t seed, double routeSeconds) {
    records.caveSeed = seed;
    // A route time of 0 means there is none to compare with, and wonLineText then leaves it out.
    records.routeSeconds = seed == shippedCaveSeed ? 0.0 : routeSeconds;
    refreshBestLines(records);
}

void recordEscape(Records& records, double seconds, const std::string& quality) {
    EscapeRecord run = caveInPlay(records);
    run.seconds = seconds;
    run.date = escapeDateText(std::time(nullptr));
    run.quality = quality;
    BestEscapes& file = fileOf(records);
    records.lastEscapePlace = file.record(run, std::cout);
    refreshBestLines(records);
    // Read after record(), so the best time can be this run's own; an empty list falls back to it
    // too.
    const std::vector<EscapeRecord> cave = caveRuns(file.runs(), run);
    records.wonLine =
        wonLineText(records.lastEscapePlace, run.seconds, cave.empty() ? run.seconds : cave.front().seconds,
                    run.seed, records.routeSeconds);
    std::cout << records.wonLine << "." << std::endl;
}

std::string wonLineText(std::size_t place, double seconds, double caveBest, std::uint32_t seed,
                        double routeSeconds) {
    const std::string time = escapeTimeText(seconds);
    if (seed == shippedCaveSeed || routeSeconds <= 0.0) {
        return place == 1 ? "New best! " + time
                          : "Your escape: " + time + " - the best to beat is " + escapeTimeText(caveBest);
    }
    const std::string route = escapeTimeText(routeSeconds);
    if (place == 1) {
        // Strictly less: 60 s against a 60 s route is not called faster.
        return "New best in this cave! " + time +
               (seconds < routeSeconds ? " - faster than the proven route (" + route + ")"
                                       : " - the time to beat is " + route);
    }
    return "Your escape: " + time + " - this cave's best is " + escapeTimeText(caveBest) +
           ", the time to beat is " + route;
}

void refreshBestLines(Records& records) {
    const std::vector<EscapeRecord> runs = caveRuns(fileOf(records).runs(), caveInPlay(records));
    for (std::string& line : records.bestLines) {
        line.clear();
    }
    if (runs.empty()) {
        return;
    }
    records.bestLines[0] = "Best escapes";
    for (std::size_t i = 0; i < 3 && i < runs.size(); ++i) {
        records.bestLines[i + 1] = std::to_string(i + 1) + ".  " + escapeTimeText(runs[i].seconds) + "   " +
                                   runs[i].date.substr(0, 10) + "  " + runs[i].quality;
    }
}
