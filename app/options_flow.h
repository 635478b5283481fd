#pragma once

struct App;

// Between the Options screen and the game: the values it opens with, and its changes applied at
// once where the game can and kept in the player's files.
void openOptions(App& app);
void applyOptionChanges(App& app);
