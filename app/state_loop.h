#pragma once

struct App;

// The frame loop's side of the game: one frame of whatever state the game is in.

// Right after the window system's events of a frame were polled: the frame's clock reading and
// the scripted input of this frame, which reaches the same callbacks as real events.
void afterEventPolling(App& app);
// True when the frame drew a picture to show; a still screen that nothing changed draws none.
// One switch on the game state picks the frame: title, playing, paused, won or lost.
bool runStateFrame(App& app);
// Before a frame's events: how long the loop may wait for them (0: poll). A still screen waits
// for input, a resize, an uncovered window or focus, and the title's preview when it is due.
double idleWaitSeconds(const App& app);
// After a shown frame: sleeps off the rest of its share of a second under max_fps (the Options
// screen may change it).
void paceFrame(App& app);
