/*
 * Turns the player's choice of cave into seeds, names and button texts, and works out where those
 * texts sit. Daily and fresh seeds both pass through shownSeed, which keeps them short and off the
 * shipped cave's seed. The settings parser and the label code treat the shipped seed as the
 * classic cave, whichever way it was given. Nothing here keeps state between calls.
 */
#include "app/cave_choice.h"

#include "app/settings.h"
#include "level/level_data.h"
#include "level/noise.h"
#include "render/options_view.h"

#include <cctype>

namespace {

// Seeds a player is shown stay at six digits: easy to read out and type back.
constexpr std::uint32_t shownSeedRange = 999999u;

// The remainder is 0 to 999998, so adding 1 gives 1 to 999999 and never 0, the shipped cave's
// seed. The upper 32 bits are mixed on their own first, so that both halves of `bits` affect the
// result.
std::uint32_t shownSeed(std::uint64_t bits) {
    // Nearby inputs (consecutive days, clock ticks) land far apart.
    const std::uint32_t mixed =
        mixBits(static_cast<std::uint32_t>(bits) ^ mixBits(static_cast<std::uint32_t>(bits >> 32)));
    return mixed % shownSeedRange + 1u;
}

// `word` must be given in lower case, since only `text` is folded. The cast is needed because
// tolower is undefined for negative char values.
bool equalsIgnoringCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

const float cornerInset = 0.03f;
const float cornerTop = 0.04f;

CaveChoice nextCaveChoice(CaveChoice choice) {
    switch (choice) {
    case CaveChoice::Classic:
        return CaveChoice::New;
    case CaveChoice::New:
        return CaveChoice::Same;
    case CaveChoice::Same:
        return CaveChoice::Daily;
    case CaveChoice::Daily:
        return CaveChoice::Classic;
    }
    return CaveChoice::Classic;
}

CaveChoice previousCaveChoice(CaveChoice choice) {
    CaveChoice previous = choice;
    // Walks forward until the next step would be `choice`: from Classic it passes New and Same and
    // stops at Daily. It ends only because nextCaveChoice cycles through all the choices; one left
    // out of the cycle would loop forever.
    while (nextCaveChoice(previous) != choice) {
        previous = nextCaveChoice(previous);
    }
    return previous;
}

const char* caveChoiceName(CaveChoice choice) {
    switch (choice) {
    case CaveChoice::Classic:
        return "Classic cave";
    case CaveChoice::New:
        return "New cave";
    case CaveChoice::Same:
        return "Same cave";
    case CaveChoice::Daily:
        return "Daily cave";
    }
    return "Classic cave";
}

std::uint32_t dailyCaveSeed(int year, int month, int day) {
    // The date as one number, salted so the day's cave is not simply "Cave 20270104".
    const std::uint64_t date = static_cast<std::uint64_t>(year) * 10000u +
                               static_cast<std::uint64_t>(month) * 100u + static_cast<std::uint64_t>(day);
    return shownSeed(date ^ 0x7e11a5d0c0ffee00ull);
}

std::uint32_t freshCaveSeed(std::uint64_t entropy) {
    return shownSeed(entropy);
}

std::string caveName(std::uint32_t seed) {
    return seed == shippedCaveSeed ? std::string("Classic cave") : "Cave " + std::to_string(seed);
}

bool parseCaveSetting(std::string_view text, CaveSetting& setting) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    if (equalsIgnoringCase(text, "classic")) {
        setting = CaveSetting{CaveChoice::Classic, shippedCaveSeed};
        return true;
    }
    if (equalsIgnoringCase(text, "new")) {
        setting = CaveSetting{CaveChoice::New, 0};
        return true;
    }
    if (equalsIgnoringCase(text, "daily")) {
        setting = CaveSetting{CaveChoice::Daily, 0};
        return true;
    }
    std::uint32_t seed = 0;
    // A string_view need not end in a zero, so the seed's text is copied before it is passed as a
    // C string.
    if (!parseCaveSeed(std::string(text).c_str(), seed)) {
        return false;
    }
    // A typed 0 is stored as Classic, just as the word "classic" is.
    setting = seed == shippedCaveSeed ? CaveSetting{CaveChoice::Classic, shippedCaveSeed}
                                      : CaveSetting{CaveChoice::Same, seed};
    return true;
}

std::string caveButtonLabel(CaveChoice choice, std::uint32_t seed) {
    // Without this case the label would name it twice, as "Classic cave: Classic cave".
    if (choice == CaveChoice::Classic && seed == shippedCaveSeed) {
        return "< Classic cave >";
    }
    return std::string("< ") + caveChoiceName(choice) + ": " + caveName(seed) + " >";
}

PlacedText caveButtonPlace(const FaceMetrics& metrics, float width, float height, float textScale,
                           std::string_view label) {
    return cornerText(metrics, label, optionsTextScale, readableUiSize(width, height, textScale), false,
                      width * cornerInset, height * cornerTop);
}

PlacedText preparingLinePlace(const FaceMetrics& metrics, float width, float height, float textScale,
                              std::string_view text) {
    // A fixed label is measured, for its height alone, so the line's place does not depend on the
    // cave button's current text.
    const float below =
        caveButtonPlace(metrics, width, height, textScale, "< Classic cave >").box.height * 1.6f;
    return cornerText(metrics, text, optionsTextScale, readableUiSize(width, height, textScale), false,
                      width * cornerInset, height * cornerTop + below);
}

std::string preparingLineText(std::uint32_t seed) {
    return "Preparing the " + caveName(seed) + "...";
}
