/*
 * Finds the window pixel at which the cave button can be clicked, by taking the middle of the
 * label's box from the game's own layout.
 */
#include "support/cave_button.h"

#include "app/cave_choice.h"
#include "support/screen_fonts.h"

#include <cmath>

WindowPoint caveButtonPoint(int width, int height) {
    const PlacedText place = caveButtonPlace(screenFonts().standard, static_cast<float>(width),
                                             static_cast<float>(height), 1.0f, "< Classic cave >");
    const TextBox& box = place.box;
    // The box's y grows upwards, so in a 200 pixel high window a middle at 50 becomes 150.
    return WindowPoint{std::round(box.x + box.width * 0.5), height - std::round(box.y + box.height * 0.5)};
}
