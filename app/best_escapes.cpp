/*
 * Keeps the list of fastest escapes in memory and mirrors it to a text file. open reads and checks
 * the whole file, and one bad line rejects all of it, so a damaged file is set aside and not half
 * used. record inserts a run in order and rewrites the file. Both rely on the list being sorted by
 * time and no longer than keptEscapes.
 */
#include "app/best_escapes.h"

#include "framework/user_folders.h"

#include <sys/stat.h>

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

// Checks the layout only, character by character: a digit wherever the pattern has a d, and the
// same character elsewhere.
bool validDate(const std::string& text) {
    // 2026-12-14T19:30:05Z
    static const char pattern[] = "dddd-dd-ddTdd:dd:ddZ";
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

// The run's seconds are what the clock counted: finite, positive, within a day.
bool parseSeconds(const std::string& text, double& seconds) {
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    // The whole word must be a number, so 83.4x fails at the x. strtod also accepts inf and nan,
    // which isfinite turns away.
    return end != text.c_str() && *end == '\0' && std::isfinite(seconds) && seconds > 0.0 &&
           seconds < 86400.0;
}

bool faster(const EscapeRecord& a, const EscapeRecord& b) {
    return a.seconds < b.seconds;
}

} // namespace

std::string escapeTimeText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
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
        // Three decimals are kept, so times read back in a later session are rounded to the
        // millisecond.
        std::snprintf(seconds, sizeof seconds, "%.3f", run.seconds);
        text += std::string(seconds) + " " + run.date + " " + run.quality + "\n";
    }
    return text;
}

bool parseEscapeRecords(const std::string& text, std::vector<EscapeRecord>& records, std::string& why) {
    records.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        std::istringstream fields(line);
        std::string seconds, extra;
        EscapeRecord run;
        // Exactly three words make a run; reading a fourth one successfully is an error.
        if (!(fields >> seconds >> run.date >> run.quality) || (fields >> extra) ||
            !parseSeconds(seconds, run.seconds) || !validDate(run.date) || !validQuality(run.quality)) {
            why = "line " + std::to_string(number) + " is no escape";
            return false;
        }
        // Tested before the run is added, so a file with exactly keptEscapes runs still loads.
        if (records.size() == keptEscapes) {
            why = "it holds more than " + std::to_string(keptEscapes) + " escapes";
            return false;
        }
        records.push_back(run);
    }
    // parseSeconds stops at a NUL as if the word ended there, so a NUL hidden behind the number
    // has to be caught here.
    if (text.find('\0') != std::string::npos) {
        why = "it holds NUL bytes";
        return false;
    }
    // Lines edited out of order are accepted and sorted, since record's binary search needs the
    // order. Equal times keep their order in the file.
    std::stable_sort(records.begin(), records.end(), faster);
    return true;
}

void BestEscapes::open(const std::string& path, std::ostream& log) {
    file = path;
    records.clear();
    struct stat status {};
    // A missing file is the normal first start and logs nothing. lstat does not follow links, so a
    // symbolic link counts as no regular file.
    if (file.empty() || ::lstat(file.c_str(), &status) != 0) {
        return;
    }
    std::string why;
    bool usable = S_ISREG(status.st_mode) && status.st_size < 1 << 20;
    if (!usable) {
        why = S_ISREG(status.st_mode) ? "it is too large" : "it is no regular file";
    } else {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The input stream is tested, not the text: an empty file sets the fail state of text only
        // and loads as no records.
        if (!in) {
            why = std::strerror(errno != 0 ? errno : EIO);
            usable = false;
        } else {
            usable = parseEscapeRecords(text.str(), records, why);
        }
    }
    if (!usable) {
        // A failed parse leaves the runs read before the bad line in the list.
        records.clear();
        const std::string aside = moveAsideBroken(file);
        log << "ERROR: Your best escapes '" << file << "' cannot be used (" << why << "); starting afresh"
            << (aside.empty() ? std::string(".") : ", and keeping it as '" + aside + "'.") << std::endl;
    }
}

std::size_t BestEscapes::record(const EscapeRecord& run, std::ostream& log) {
    // upper_bound puts a tie behind the earlier run: 80.0 added to 75.0, 80.0 and 90.0 gets index
    // 2, place 3.
    const auto place = std::upper_bound(records.begin(), records.end(), run, faster);
    const auto index = static_cast<std::size_t>(place - records.begin());
    // Only a full list can give this index, when the run beats none of the kept ones.
    if (index >= keptEscapes) {
        return 0;
    }
    records.insert(place, run);
    if (records.size() > keptEscapes) {
        records.pop_back();
    }
    if (!file.empty()) {
        if (const int error = writeFileWhole(file, escapeRecordsText(records)); error != 0) {
            log << "ERROR: Could not keep this escape in '" << file << "': " << std::strerror(error) << "."
                << std::endl;
        }
    }
    return index + 1;
}

// Without a data folder the path stays empty, which open and record take as keeping no file.
std::string defaultEscapeRecordsPath() {
    const std::string folder = gameDataFolder();
    return folder.empty() ? folder : folder + "/best_escapes.txt";
}
