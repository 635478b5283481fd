#pragma once

// What the cave generator hands to the game: a whole level as plain data, no GL.
// The generator and its proof fill it; the game's level loader turns it into models and colliders.
