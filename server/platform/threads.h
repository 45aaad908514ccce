// The threads seam: start a detached thread, sleep, a monotonic clock and a fine counter.
#pragma once

#include <cstdint>

namespace threads {

// Starts fn(arg) on a new detached thread; false when it could not be started.
bool start(void (*fn)(void*), void* arg);

void sleepMs(int milliseconds);

// Milliseconds from an arbitrary fixed point; never goes backwards.
std::int64_t monotonicMs();

// A monotonic counter for timing stages finely, and its ticks a second: QueryPerformanceCounter
// on Windows (under Wine CLOCK_MONOTONIC_RAW in 100 ns ticks), CLOCK_MONOTONIC_RAW in ns on POSIX.
std::int64_t counterNow();
std::int64_t counterFrequency();

// Gives the calling thread a low priority, below the threads that serve users.
void lowerOwnPriority();

}  // namespace threads
