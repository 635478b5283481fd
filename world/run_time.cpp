#include "world/run_time.h"

#include <cmath>
#include <cstdio>

std::string runTimeText(double seconds) {
    // Above a million hours the figures stop meaning anything; the cap keeps the tenths an exact integer.
    constexpr double longest = 3.6e9;
    const double clamped = std::isnan(seconds) ? 0.0 : std::fmin(std::fmax(seconds, 0.0), longest);
    const long long tenths = std::llround(clamped * 10.0);
    const long long minutes = tenths / 600;
    const int secondsPart = static_cast<int>(tenths / 10 % 60);
    const int tenthPart = static_cast<int>(tenths % 10);
    char text[48];
    if (minutes < 60) {
        std::snprintf(text, sizeof text, "%lld:%02d.%d", minutes, secondsPart, tenthPart);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02d.%d", minutes / 60, minutes % 60, secondsPart,
                      tenthPart);
    }
    return text;
}
