#pragma once

#include <cstdint>

// Generates `count` levels from seed `first` on and prints each stage's processor time, the route
// and the rock's size, one line a seed, then the medians. Returns 0.
int printLevelTimes(std::uint32_t first, std::uint32_t count);
