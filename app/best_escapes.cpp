#include "app/best_escapes.h"

#include "framework/user_folders.h"
#include "framework/whole_file.h"
#include "level/level_data.h"
#include "world/run_time.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace {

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

// The file keeps milliseconds; 86400 s would read back as a whole day, which no run lasts.
double toMilliseconds(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

// The run's seconds are what the clock counted: finite, positive, within a day, once rounded to
// what the file keeps.
bool parseSeconds(const std::string& text, double& seconds) {
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds)) {
        return false;
    }
    seconds = toMilliseconds(seconds);
    return seconds > 0.0 && seconds < 86400.0;
}

// A plain decimal number that fits 32 bits: what the game writes for a seed or a version.
bool parseCount(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
    value = static_cast<std::uint32_t>(number);
    return number <= 0xFFFFFFFFull;
}

bool faster(const EscapeRecord& a, const EscapeRecord& b) {
    return a.seconds < b.seconds;
}

bool sameRun(const EscapeRecord& a, const EscapeRecord& b) {
    return a.seconds == b.seconds && a.date == b.date && a.quality == b.quality && sameCave(a, b);
}

std::size_t runsInCave(const std::vector<EscapeRecord>& records, const EscapeRecord& cave) {
    return static_cast<std::size_t>(std::count_if(
        records.begin(), records.end(), [&](const EscapeRecord& other) { return sameCave(other, cave); }));
}

// Puts `run` in its place among `records` (a tie after the older), keeping the best keptEscapes of its
// cave and keptEscapeLines in all.
void insertRun(std::vector<EscapeRecord>& records, const EscapeRecord& run) {
    records.insert(std::upper_bound(records.begin(), records.end(), run, faster), run);
    if (runsInCave(records, run) > keptEscapes) {
        const auto slowest = std::find_if(records.rbegin(), records.rend(),
                                          [&](const EscapeRecord& other) { return sameCave(other, run); });
        records.erase(std::next(slowest).base());
    }
    if (records.size() > keptEscapeLines) {
        auto oldest = records.end();
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (!sameCave(*it, run) && (oldest == records.end() || it->date < oldest->date)) {
                oldest = it;
            }
        }
        records.erase(oldest == records.end() ? std::prev(records.end()) : oldest);
    }
}

// What the file holds now with this session's runs that it lacks: another game may have kept
// escapes since this one read the file, and this one's are added again to theirs.
std::vector<EscapeRecord> mergedRuns(std::vector<EscapeRecord> inFile,
                                     const std::vector<EscapeRecord>& added) {
    for (std::size_t i = 0; i < added.size(); ++i) {
        const auto same = [&](const EscapeRecord& other) { return sameRun(other, added[i]); };
        const auto mine =
            std::count_if(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(i) + 1, same);
        if (std::count_if(inFile.begin(), inFile.end(), same) < mine) {
            insertRun(inFile, added[i]);
        }
    }
    return inFile;
}

} // namespace

bool sameCave(const EscapeRecord& a, const EscapeRecord& b) {
    return a.seed == b.seed && (a.seed == 0 || a.generatorVersion == b.generatorVersion);
}

std::vector<EscapeRecord> caveRuns(const std::vector<EscapeRecord>& records, const EscapeRecord& cave) {
    std::vector<EscapeRecord> runs;
    std::copy_if(records.begin(), records.end(), std::back_inserter(runs),
                 [&](const EscapeRecord& run) { return sameCave(run, cave); });
    return runs;
}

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

std::string escapeRecordsText(const std::vector<EscapeRecord>& records,
                              const std::vector<std::string>& foreign) {
    const bool caves = !foreign.empty() || std::any_of(records.begin(), records.end(),
                                                       [](const EscapeRecord& run) { return run.seed != 0; });
    std::string text =
        caves ? "; Best escapes of Tobolt Pellix, best first: seconds, date (UTC), picture quality, "
                "cave seed, cave generator.\n"
              : "; Best escapes of Tobolt Pellix, best first: seconds, date (UTC), picture quality.\n";
    char seconds[32];
    for (const EscapeRecord& run : records) {
        std::snprintf(seconds, sizeof seconds, "%.3f", run.seconds);
        text += std::string(seconds) + " " + run.date + " " + run.quality;
        if (run.seed != 0) {
            text += " " + std::to_string(run.seed) + " " + std::to_string(run.generatorVersion);
        }
        text += "\n";
    }
    for (const std::string& line : foreign) {
        text += line + "\n";
    }
    return text;
}

bool parseEscapeRecords(const std::string& text, std::vector<EscapeRecord>& records, std::string& why,
                        std::vector<std::string>* foreign) {
    records.clear();
    if (foreign) {
        foreign->clear();
    }
    std::size_t lineCount = 0;
    const char byteOrderMark[] = "\xEF\xBB\xBF";
    std::istringstream lines(text.compare(0, 3, byteOrderMark) == 0 ? text.substr(3) : text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        std::istringstream fields(line);
        std::vector<std::string> field;
        for (std::string word; fields >> word;) {
            field.push_back(word);
        }
        EscapeRecord run;
        // Three fields: the shipped cave. Five: a generated cave, its seed and its generator; more, or
        // a newer generator, are a later game's.
        bool valid = (field.size() == 3 || field.size() >= 5) && parseSeconds(field[0], run.seconds) &&
                     validDate(field[1]) && validQuality(field[2]);
        bool later = false;
        if (valid && field.size() >= 5) {
            valid = parseCount(field[3], run.seed) && parseCount(field[4], run.generatorVersion) &&
                    run.seed != 0 && run.generatorVersion != 0;
            later = field.size() > 5 || run.generatorVersion > levelGeneratorVersion;
        }
        if (!valid) {
            why = "line " + std::to_string(number) + " is no escape";
            return false;
        }
        if (++lineCount > keptEscapeLines) {
            why = "it holds more than " + std::to_string(keptEscapeLines) + " escapes";
            return false;
        }
        if (later) {
            if (foreign) {
                foreign->push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
            }
            continue;
        }
        run.date = field[1];
        run.quality = field[2];
        if (runsInCave(records, run) == keptEscapes) {
            why = "it holds more than " + std::to_string(keptEscapes) + " escapes of one cave";
            return false;
        }
        records.push_back(run);
    }
    if (text.find('\0') != std::string::npos) {
        why = "it holds NUL bytes";
        return false;
    }
    std::stable_sort(records.begin(), records.end(), faster);
    return true;
}

void BestEscapes::open(const std::string& path, std::ostream& log, Place place) {
    file = path;
    records.clear();
    added.clear();
    foreign.clear();
    if (file.empty()) {
        return;
    }
    std::string text, why;
    // A link in the game's own folder is the player's way of keeping the file elsewhere.
    const FileRead found = readRegularFile(file, maxEscapeRecordsBytes, text, why,
                                           place == Place::Named ? Links::Refuse : Links::Follow);
    if (found == FileRead::Missing) {
        return;
    }
    if ((found == FileRead::NotRegular && place == Place::Named) || found == FileRead::Failed) {
        log << "ERROR: Your best escapes '" << file << "' cannot be used (" << why
            << "); it is left as it is, and this game's escapes are not kept." << std::endl;
        file.clear();
        return;
    }
    if (found != FileRead::Read || !parseEscapeRecords(text, records, why, &foreign)) {
        records.clear();
        const std::string aside = moveAsideBroken(file);
        log << "ERROR: Your best escapes '" << file << "' cannot be used (" << why << "); starting afresh"
            << (aside.empty() ? std::string(".") : ", and keeping it as '" + aside + "'.") << std::endl;
    }
}

std::size_t BestEscapes::record(const EscapeRecord& run, std::ostream& log) {
    EscapeRecord kept = run;
    kept.seconds = std::max(toMilliseconds(run.seconds), 0.001);
    added.push_back(kept);
    insertRun(records, kept);
    if (!file.empty()) {
        const int error =
            updateFileWhole(file, maxEscapeRecordsBytes, [&](FileRead found, const std::string& text) {
                std::vector<EscapeRecord> inFile;
                std::string why;
                std::vector<std::string> laterLines;
                if (found == FileRead::Read && parseEscapeRecords(text, inFile, why, &laterLines)) {
                    records = mergedRuns(std::move(inFile), added);
                    foreign = std::move(laterLines);
                } else if (found != FileRead::Missing) {
                    // Spoilt since the game read it: kept aside, as at the start.
                    moveAsideBroken(file);
                }
                return escapeRecordsText(records, foreign);
            });
        if (error != 0) {
            log << "ERROR: Could not keep this escape in '" << file << "': " << std::strerror(error) << "."
                << std::endl;
        }
    }
    // The last of equal runs is this one: a tie goes after the older.
    const std::vector<EscapeRecord> cave = caveRuns(records, kept);
    for (std::size_t place = cave.size(); place > 0; --place) {
        if (sameRun(cave[place - 1], kept)) {
            return place;
        }
    }
    return 0;
}

std::string defaultEscapeRecordsPath() {
    const std::string folder = gameDataFolder();
    return folder.empty() ? folder : folder + "/best_escapes.txt";
}

std::string caveEscapeRecordsPath(const std::string& recordsPath) {
    if (recordsPath.empty()) {
        return recordsPath;
    }
    const std::string extension = ".txt";
    const bool text =
        recordsPath.size() > extension.size() &&
        recordsPath.compare(recordsPath.size() - extension.size(), extension.size(), extension) == 0;
    return (text ? recordsPath.substr(0, recordsPath.size() - extension.size()) : recordsPath) + "-caves.txt";
}
