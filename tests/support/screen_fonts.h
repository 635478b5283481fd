#pragma once

#include "render/menu_screens.h"
#include "render/text_metrics.h"
#include "support/ppm_image.h"

// The metrics the game lays its screens and HUD out with, read from the project's two fonts at the
// game's sizes with FreeType alone (no window).
struct ScreenFonts {
    FaceMetrics standard;
    FaceMetrics title;
};
const ScreenFonts& screenFonts();

// The game's screens without Text objects: layouts and hit tests only.
MenuScreens measuredScreens();

// How many pixels of a button's box (bottom-up window pixels) in a picture of the window are drawn in
// the lit colour (amber) and how many in white: a lit button has the first and none of the second.
struct ButtonColours {
    int lit = 0;
    int white = 0;
};
ButtonColours buttonColours(const RgbImage& picture, const TextBox& box);
