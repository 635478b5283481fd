/*
 * Keeps one process-wide flag that, once set, stays set.
 */
#include "app/run_outcome.h"

namespace {

bool lostOutput = false;

} // namespace

void noteLostOutput() {
    lostOutput = true;
}

bool outputWasLost() {
    return lostOutput;
}
