#include "app/records.h"

#include "app/app.h"
#include "app/settings.h"

#include <ctime>
#include <iostream>

void openRecords(Records& records, const CommandLineOptions& options) {
    records.bestEscapes.open(options.recordsGiven ? options.records : defaultEscapeRecordsPath(), std::cout,
                             options.recordsGiven ? BestEscapes::Place::Named
                                                  : BestEscapes::Place::GameFolder);
    records.scriptRecordsNamed = options.recordsGiven;
    refreshBestLines(records);
}

bool keepsEscape(const Records& records, bool demoOrPreview, bool scripted) {
    return !demoOrPreview && (!scripted || records.scriptRecordsNamed);
}

void recordEscape(Records& records, double seconds, const std::string& quality) {
    EscapeRecord run;
    run.seconds = seconds;
    run.date = escapeDateText(std::time(nullptr));
    run.quality = quality;
    records.lastEscapePlace = records.bestEscapes.record(run, std::cout);
    refreshBestLines(records);
    if (records.lastEscapePlace == 1) {
        records.wonLine = "New best! " + escapeTimeText(run.seconds);
    } else {
        records.wonLine = "Your escape: " + escapeTimeText(run.seconds) + " - the best to beat is " +
                          escapeTimeText(records.bestEscapes.runs().front().seconds);
    }
    std::cout << records.wonLine << "." << std::endl;
}

void refreshBestLines(Records& records) {
    const auto& runs = records.bestEscapes.runs();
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
