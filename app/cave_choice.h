#pragma once

#include "render/ui_layout.h"

#include <cstdint>
#include <string>
#include <string_view>

// Which cave the title's Start plays: the shipped one, a fresh one, the last one played again, or
// the day's (the same for every player on that UTC date). Pure: no clock is read here.
enum class CaveChoice { Classic, New, Same, Daily };

// The title's cave button steps through the choices in this order.
CaveChoice nextCaveChoice(CaveChoice choice);
// "Classic cave", "New cave", "Same cave", "Daily cave".
const char* caveChoiceName(CaveChoice choice);

// The cave of a UTC date (month 1-12, day 1-31): never the shipped cave's seed.
std::uint32_t dailyCaveSeed(int year, int month, int day);
// A seed drawn from `entropy` (the clock's ticks): a short number a player can note down, never 0.
std::uint32_t freshCaveSeed(std::uint64_t entropy);
// "Classic cave" for the shipped cave, else "Cave 2027".
std::string caveName(std::uint32_t seed);

// The `cave` line of the settings: "classic", "new", "daily" or a seed (0: classic).
struct CaveSetting {
    CaveChoice choice = CaveChoice::Classic;
    std::uint32_t seed = 0; // with Same: the seed the line named
};
// False for anything else; `setting` is then untouched.
bool parseCaveSetting(std::string_view text, CaveSetting& setting);

// The title's cave button, "< New cave: Cave 2027 >", and where it sits: the top left corner, across
// from the Options button, at the size of the Options screen's rows.
std::string caveButtonLabel(CaveChoice choice, std::uint32_t seed);
PlacedText caveButtonPlace(const FaceMetrics& metrics, float width, float height, float textScale,
                           std::string_view label);

// The line saying a cave is being made ("Preparing the Cave 2027..."), under the cave button.
PlacedText preparingLinePlace(const FaceMetrics& metrics, float width, float height, float textScale,
                              std::string_view text);
std::string preparingLineText(std::uint32_t seed);

// The corners' lines keep these fractions of the window from its top and its side.
extern const float cornerInset;
extern const float cornerTop;

// The step back: the title's cave button on a right click.
CaveChoice previousCaveChoice(CaveChoice choice);
