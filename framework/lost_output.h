#pragma once

// Output the player asked for (an input recording, a video, a screenshot, the headless pictures)
// that could not be written whole: the line saying why is written when it happens, and the run's
// exit status tells it at the end.
void noteLostOutput();
bool outputWasLost();
