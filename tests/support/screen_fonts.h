#pragma once

#include "render/menu_screens.h"
#include "render/text_metrics.h"

// The metrics the game lays its screens and HUD out with, read from the project's two fonts at the
// game's sizes with FreeType alone (no window).
struct ScreenFonts {
    FaceMetrics standard;
    FaceMetrics title;
};
const ScreenFonts& screenFonts();

// The game's screens without Text objects: layouts and hit tests only.
MenuScreens measuredScreens();
