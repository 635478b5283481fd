#pragma once

#include <cmath>

// The same direction as `degrees`, within [-180, 180). An angle that only ever grows (the yaw
// under a long or wild mouse motion) would lose small turns to float precision: past 2^24
// degrees a whole degree of motion no longer changes it. Not finite: 0, a usable direction.
inline float wrapDegrees(float degrees) {
    if (!std::isfinite(degrees)) {
        return 0.0f;
    }
    if (degrees >= -180.0f && degrees < 180.0f) {
        return degrees; // the usual case, exactly as it was
    }
    // fmod is exact for floats; the shift by a half turn puts the cut at -180.
    float wrapped = std::fmod(degrees + 180.0f, 360.0f);
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    wrapped -= 180.0f;
    // A tiny negative remainder plus 360 can round to 360 itself.
    return wrapped >= 180.0f ? -180.0f : wrapped;
}
