#pragma once

#include <string>

// A run's time as every screen and record shows it: minutes, seconds and tenths, "2:29.8". The time is
// rounded to the tenth first, so 59.96 s reads "1:00.0"; from an hour on the hours come first,
// "1:02:03.4". A time below zero or no number at all reads "0:00.0".
std::string runTimeText(double seconds);
