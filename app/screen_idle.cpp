/*
 * Decides whether a frame draws and how long to wait after it; beginFrame uses up the wake and
 * stores the stillness waitSeconds reads.
 */
#include "app/screen_idle.h"

#include <algorithm>

bool ScreenIdle::beginFrame(GameState shown, bool still) {
    const bool draw = !still || woken || !anyShown || shown != lastShown;
    woken = false;
    anyShown = true;
    lastShown = shown;
    lastStill = still;
    return draw;
}

double ScreenIdle::waitSeconds(double dueIn) const {
    // Written as a negation so that a NaN due time polls too.
    if (!lastStill || woken || !(dueIn > 0.0)) {
        return 0.0;
    }
    return std::min(dueIn, padConnected ? padPollWait : longestWait);
}
