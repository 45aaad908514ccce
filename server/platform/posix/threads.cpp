// POSIX threads behind the threads seam.
#include "platform/threads.h"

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

}  // namespace threads
