#pragma once

#include <ctime>

// Processor time the calling thread has used, in seconds: a stage's own cost, whatever else the
// machine runs meanwhile.
inline double threadProcessorSeconds() {
#ifdef _WIN32
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
#endif
}
