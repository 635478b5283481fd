#pragma once

#include <string>

struct App;

// The window system's events on their way into the game, and the pad read once a frame.

// The callbacks of the game's window. Each finds the game through the window's user pointer.
void installWindowCallbacks(App& app);

// The pad stands in for the keys and the mouse: its buttons reach the same key handler as the
// player's keys, its sticks the walk and the look. A pad lost during a run pauses it. A script
// with pad events drives a pad of its own instead of the devices.
void serveGamepad(App& app);
