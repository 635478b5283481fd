#pragma once

// Counts the allocations that operator new makes on the calling thread while counting is on, for
// checking that a frame's work allocates nothing. A program that uses it gets this file's global
// operator new; threads of libraries (OpenAL's mixer) are never counted.
void countAllocations(bool on);
// The allocations counted so far on this thread; the count starts again from 0.
long takeAllocationCount();
