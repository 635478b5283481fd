#pragma once

#include <cmath>
#include <limits>

// A float or double cut towards zero into an int; NaN gives 0 and values beyond the int range stop at
// its ends (the captured cursor is unbounded, and a zero frame time gives an infinite frame rate).
inline int truncateTowardZero(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}
