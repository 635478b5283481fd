#pragma once

#include <cstdint>
#include <string>

struct App;
class CaveSource;

// The title shows at once: the level (the shipped cave's files, or a generated cave) loads on a
// thread of its own meanwhile, and reaches the renderer once it is there. Start, a demo and the
// title's preview wait for it.

// Once the renderer's views exist: begins loading the level into the world.
void startLevelLoading(App& app);
// On the main thread, once `app.world` holds the cave of `source`: its minimap, its GL objects (primed
// for the first frame) and its torches' sound.
void showLevel(App& app, CaveSource& source);
// Each frame: takes the level over when its thread is done. False while it is not there yet.
bool levelArrived(App& app);
// Waits for the level (one line says so when it is not there yet, on standard output and on the
// screen). False when there is nothing to play: `app.levelFailure` holds the line and the window is
// asked to close.
bool waitForLevel(App& app);

// The line that a cave is being made, over the frame being drawn.
void drawPreparingLine(App& app, const std::string& line);
// Before the main thread waits for a cave: one frame of the title with that line, so the window
// says why it stands still.
void showPreparingFrame(App& app, const std::string& line);
