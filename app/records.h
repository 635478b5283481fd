#pragma once

#include <string>

struct Records;
struct CommandLineOptions;

// The records policy beside the file: which escapes are kept and what the screens say of them.

// Opens the records file the command line names, else the player's own.
void openRecords(Records& records, const CommandLineOptions& options);

// A won run of the player's own hands is kept; a demo's or the preview's never, and a script's only
// in a records file named on the command line, so tests can see a run kept without touching the player's.
bool keepsEscape(const Records& records, bool demoOrPreview, bool scripted);

// Keeps a won run and words the won screen's line on its place ("New best! 83.4 s", or the time to beat).
void recordEscape(Records& records, double seconds, const std::string& quality);

// The title's lines of the best escapes, made when they change, not every frame.
void refreshBestLines(Records& records);
