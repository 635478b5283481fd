#pragma once

#include <cstddef>
#include <ctime>
#include <iosfwd>
#include <string>
#include <vector>

// Every won run the player escaped in: its escape time, when it was, and the picture quality it was
// played at. Kept best first in a small text file of the game's data folder, written whole.

struct EscapeRecord {
    double seconds = 0.0;
    std::string date;    // UTC, "2026-12-14T19:30:05Z"
    std::string quality; // "full", "fast", ...
};

// The file keeps this many of the best; a slower escape beyond them is not kept.
constexpr std::size_t keptEscapes = 100;
// A larger file is no records file of the game's (100 lines are 4 kB).
constexpr std::size_t maxEscapeRecordsBytes = 1u << 20;

// "1:23.4", as the end screens show a run's time (runTimeText).
std::string escapeTimeText(double seconds);
// "2026-12-14T19:30:05Z"
std::string escapeDateText(std::time_t when);

// The file's text, best first. One line per run: "SECONDS DATE QUALITY", the seconds to the
// millisecond.
std::string escapeRecordsText(const std::vector<EscapeRecord>& records);
// Reads it back; false with `why` (and the line number in it) on the first line that is no run. The
// seconds are taken to the millisecond the file keeps, so whatever is read is written back as it was
// read; a time that rounds to 0 or to a whole day is no run. A UTF-8 byte-order mark is skipped.
bool parseEscapeRecords(const std::string& text, std::vector<EscapeRecord>& records, std::string& why);

class BestEscapes {
public:
    // Whose the records file is: the game's own in its data folder, or one the player named.
    enum class Place { GameFolder, Named };

    // The records file ("" keeps nothing). A broken file gets one line on `log`, is moved aside to
    // NAME.broken and the game starts with no records. A named path that is no regular file (a link, a
    // folder, a FIFO, a device), and any file that cannot be read, get one line and are left as they
    // are: this game keeps its escapes for the session only.
    void open(const std::string& path, std::ostream& log, Place place = Place::GameFolder);

    // Records a won run; returns its place, 1 for a new best (0 when it falls beyond keptEscapes).
    // The file is read again under a lock and the run added to what it holds now, so escapes another
    // game kept meanwhile stay. A file that cannot be written gets one line on `log`; the run still
    // counts for this session.
    std::size_t record(const EscapeRecord& run, std::ostream& log);

    const std::vector<EscapeRecord>& runs() const { return records; }
    const std::string& path() const { return file; }

private:
    std::string file;
    std::vector<EscapeRecord> records;
    std::vector<EscapeRecord> added; // this session's runs, added again to the file's at each save
};

// The default place: the game's data folder + "/best_escapes.txt", "" without a home.
std::string defaultEscapeRecordsPath();
