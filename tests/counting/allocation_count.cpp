#include "counting/allocation_count.h"

#include <cstdlib>
#include <new>

// The replacement pairs malloc with free throughout, which the compiler cannot see across inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool counting = false;
thread_local long counted = 0;
} // namespace

void countAllocations(bool on) {
    counting = on;
}

long takeAllocationCount() {
    const long taken = counted;
    counted = 0;
    return taken;
}

void* operator new(std::size_t size) {
    if (counting)
        ++counted;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
