/*
 * Ranks won runs in memory and mirrors the ranking to a text file. open loads the file through
 * parseEscapeRecords, which accepts a text whole or refuses it; a refused file is moved aside.
 * record ranks the new run in memory first, then has updateFileWhole hand it the file's present
 * text and writes back that text's runs merged with this session's. An empty path means nothing
 * goes to disk: open sets it for a file it must leave alone, and record then works on memory
 * alone.
 */
#include "app/best_escapes.h"

#include "framework/user_folders.h"
#include "framework/whole_file.h"
#include "world/run_time.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>

namespace {

// Checks the shape, not the calendar: a 'd' in the pattern stands for a digit, any other character
// for itself.
bool validDate(const std::string& text) {
    // 2026-12-14T19:30:05Z
    static const char pattern[] = "dddd-dd-ddTdd:dd:ddZ";
    // sizeof counts the closing zero, so the text must be 20 characters long; equal lengths also
    // keep pattern[i] in range below.
    if (text.size() != sizeof pattern - 1) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == 'd' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

bool validQuality(const std::string& text) {
    return !text.empty() && text.size() <= 16 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

// The file keeps milliseconds; 86400 s would read back as a whole day, which no run lasts.
double toMilliseconds(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

// The run's seconds are what the clock counted: finite, positive, within a day, once rounded to
// what the file keeps.
bool parseSeconds(const std::string& text, double& seconds) {
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    // Without a number `end` stays at the start, trailing junk as in "83.4x" leaves it short of
    // the closing zero, and strtod also accepts "inf" and "nan".
    if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds)) {
        return false;
    }
    // Rounded before the range test: 0.0004 becomes 0 and 86399.9996 becomes 86400, and both are
    // refused.
    seconds = toMilliseconds(seconds);
    return seconds > 0.0 && seconds < 86400.0;
}

bool faster(const EscapeRecord& a, const EscapeRecord& b) {
    return a.seconds < b.seconds;
}

// Exact comparison of the seconds works because both sides went through toMilliseconds, in record
// or in parseSeconds.
bool sameRun(const EscapeRecord& a, const EscapeRecord& b) {
    return a.seconds == b.seconds && a.date == b.date && a.quality == b.quality;
}

// Puts `run` in its place among `records` (a tie after the older), keeping the best keptEscapes.
void insertRun(std::vector<EscapeRecord>& records, const EscapeRecord& run) {
    // `records` must already be sorted. With 100 held, the one popped may be `run` itself.
    records.insert(std::upper_bound(records.begin(), records.end(), run, faster), run);
    if (records.size() > keptEscapes) {
        records.pop_back();
    }
}

// What the file holds now with this session's runs that it lacks: another game may have kept
// escapes since this one read the file, and this one's are added again to theirs.
std::vector<EscapeRecord> mergedRuns(std::vector<EscapeRecord> inFile,
                                     const std::vector<EscapeRecord>& added) {
    for (std::size_t i = 0; i < added.size(); ++i) {
        const auto same = [&](const EscapeRecord& other) { return sameRun(other, added[i]); };
        // `mine` counts the equal runs up to and including this one, so real duplicates survive:
        // with two equal runs in `added` and one in the file, the first finds 1 < 1 false, the
        // second finds 1 < 2 and is inserted.
        const auto mine =
            std::count_if(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(i) + 1, same);
        if (std::count_if(inFile.begin(), inFile.end(), same) < mine) {
            insertRun(inFile, added[i]);
        }
    }
    return inFile;
}

} // namespace

std::string escapeTimeText(double seconds) {
    return runTimeText(seconds);
}

std::string escapeDateText(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string escapeRecordsText(const std::vector<EscapeRecord>& records) {
    std::string text = "; Best escapes of Tobolt Pellix, best first: seconds, date (UTC), picture quality.\n";
    char seconds[32];
    for (const EscapeRecord& run : records) {
        std::snprintf(seconds, sizeof seconds, "%.3f", run.seconds);
        text += std::string(seconds) + " " + run.date + " " + run.quality + "\n";
    }
    return text;
}

bool parseEscapeRecords(const std::string& text, std::vector<EscapeRecord>& records, std::string& why) {
    records.clear();
    const char byteOrderMark[] = "\xEF\xBB\xBF";
    std::istringstream lines(text.compare(0, 3, byteOrderMark) == 0 ? text.substr(3) : text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        std::istringstream fields(line);
        std::string seconds, extra;
        EscapeRecord run;
        if (!(fields >> seconds >> run.date >> run.quality) || (fields >> extra) ||
            !parseSeconds(seconds, run.seconds) || !validDate(run.date) || !validQuality(run.quality)) {
            why = "line " + std::to_string(number) + " is no escape";
            return false;
        }
        if (records.size() == keptEscapes) {
            why = "it holds more than " + std::to_string(keptEscapes) + " escapes";
            return false;
        }
        records.push_back(run);
    }
    // strtod stops at a NUL, so "83.4", a NUL and junk would pass as seconds; this refuses it, and
    // NULs in comment lines too.
    if (text.find('\0') != std::string::npos) {
        why = "it holds NUL bytes";
        return false;
    }
    // insertRun relies on this order, and a file edited by hand may lack it; the sort is stable,
    // so ties keep the file's order.
    std::stable_sort(records.begin(), records.end(), faster);
    return true;
}

void BestEscapes::open(const std::string& path, std::ostream& log, Place place) {
    file = path;
    records.clear();
    added.clear();
    if (file.empty()) {
        return;
    }
    std::string text, why;
    // A link in the game's own folder is the player's way of keeping the file elsewhere.
    const FileRead found = readRegularFile(file, maxEscapeRecordsBytes, text, why,
                                           place == Place::Named ? Links::Refuse : Links::Follow);
    // No file yet is no error: `file` stays set, so a later record still saves to it.
    if (found == FileRead::Missing) {
        return;
    }
    if ((found == FileRead::NotRegular && place == Place::Named) || found == FileRead::Failed) {
        log << "ERROR: Your best escapes '" << file << "' cannot be used (" << why
            << "); it is left as it is, and this game's escapes are not kept." << std::endl;
        file.clear();
        return;
    }
    if (found != FileRead::Read || !parseEscapeRecords(text, records, why)) {
        // A failed parse leaves the lines before the bad one in `records`.
        records.clear();
        const std::string aside = moveAsideBroken(file);
        log << "ERROR: Your best escapes '" << file << "' cannot be used (" << why << "); starting afresh"
            << (aside.empty() ? std::string(".") : ", and keeping it as '" + aside + "'.") << std::endl;
    }
}

std::size_t BestEscapes::record(const EscapeRecord& run, std::ostream& log) {
    EscapeRecord kept = run;
    // A run under half a millisecond would round to 0, which parseSeconds refuses, and with it the
    // whole file at the next reading.
    kept.seconds = std::max(toMilliseconds(run.seconds), 0.001);
    added.push_back(kept);
    insertRun(records, kept);
    if (!file.empty()) {
        const int error =
            updateFileWhole(file, maxEscapeRecordsBytes, [&](FileRead found, const std::string& text) {
                std::vector<EscapeRecord> inFile;
                std::string why;
                if (found == FileRead::Read && parseEscapeRecords(text, inFile, why)) {
                    // Replaces the list read earlier, so runs() also gains what another game wrote
                    // meanwhile.
                    records = mergedRuns(std::move(inFile), added);
                } else if (found != FileRead::Missing) {
                    // Spoilt since the game read it: kept aside, as at the start.
                    moveAsideBroken(file);
                }
                return escapeRecordsText(records);
            });
        if (error != 0) {
            log << "ERROR: Could not keep this escape in '" << file << "': " << std::strerror(error) << "."
                << std::endl;
        }
    }
    // The last of equal runs is this one: a tie goes after the older.
    for (std::size_t place = records.size(); place > 0; --place) {
        if (sameRun(records[place - 1], kept)) {
            return place;
        }
    }
    return 0;
}

std::string defaultEscapeRecordsPath() {
    const std::string folder = gameDataFolder();
    return folder.empty() ? folder : folder + "/best_escapes.txt";
}
