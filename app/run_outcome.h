#pragma once

// What the exit status of a run must tell besides "the window was closed".

// Exit status when output the player asked for (an input recording) could not be written to its
// end; the line saying why was written when it happened.
constexpr int lostOutputStatus = 3;

void noteLostOutput();
bool outputWasLost();
