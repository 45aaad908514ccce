// POSIX threads behind the threads seam.
#include "platform/threads.h"

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <thread>

namespace threads {

bool start(void (*fn)(void*), void* arg) {
    std::thread(fn, arg).detach();
    return true;
}

void sleepMs(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::int64_t monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t counterNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t counterFrequency() {
    return 1000000000;
}

// On Linux the nice value is the thread's own, and 0 names the calling thread. When it cannot
// be raised the thread runs on at its priority.
void lowerOwnPriority() {
    static_cast<void>(setpriority(PRIO_PROCESS, 0, 10));
}

}  // namespace threads
