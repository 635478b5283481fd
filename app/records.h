#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Records;
struct CommandLineOptions;

// The records policy beside the file: which escapes are kept and what the screens say of them.

// Opens the records file the command line names, else the player's own, and the generated caves'
// file beside it.
void openRecords(Records& records, const CommandLineOptions& options);

// A won run of the player's own hands is kept; a demo's or the preview's never, and a script's only
// in a records file named on the command line, so tests can see a run kept without touching the player's.
bool keepsEscape(const Records& records, bool demoOrPreview, bool scripted);

// The cave now in play (its proven route's game seconds, 0 for the shipped cave): the title's lines
// and the won screen speak of its runs only.
void showCaveRecords(Records& records, std::uint32_t seed, double routeSeconds);

// Keeps a won run in the cave in play and words the won screen's line on its place.
void recordEscape(Records& records, double seconds, const std::string& quality);

// The won screen's line: the run's `place` among its cave's (1: a new best), the cave's best now, and
// for a generated cave the time its proof escaped in, the time to beat.
std::string wonLineText(std::size_t place, double seconds, double caveBest, std::uint32_t seed,
                        double routeSeconds);

// The title's lines of the best escapes, made when they change, not every frame.
void refreshBestLines(Records& records);
