// The threads seam: start a detached thread, sleep, and a monotonic clock.
#pragma once

#include <cstdint>

namespace threads {

// Starts fn(arg) on a new detached thread; false when it could not be started.
bool start(void (*fn)(void*), void* arg);

void sleepMs(int milliseconds);

// Milliseconds from an arbitrary fixed point; never goes backwards.
std::int64_t monotonicMs();

}  // namespace threads
