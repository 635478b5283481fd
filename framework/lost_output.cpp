/*
 * Process-wide flag; once set, nothing here clears it.
 */
#include "framework/lost_output.h"

namespace {

bool lostOutput = false;

} // namespace

void noteLostOutput() {
    lostOutput = true;
}

bool outputWasLost() {
    return lostOutput;
}
