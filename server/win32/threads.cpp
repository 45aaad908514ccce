// Win32 implementation of the threads seam.
#include "platform/threads.h"

#include "dialog/win32/windows_headers.h"

namespace {

// Starts detached threads and wraps the sleep, clock and priority calls. start hands the function
// and its argument to threadEntry in a heap-allocated ThreadStart, which the new thread owns once
// CreateThread succeeds.
struct ThreadStart {
    void (*fn)(void*);
    void* arg;
};

DWORD WINAPI threadEntry(LPVOID param) {
    ThreadStart start = *static_cast<ThreadStart*>(param);
    // Freed before the call, from the copy on, so the record is gone even if fn never returns.
    delete static_cast<ThreadStart*>(param);
    start.fn(start.arg);
    return 0;
}

}  // namespace

namespace threads {

bool start(void (*fn)(void*), void* arg) {
    auto* startRecord = new ThreadStart{fn, arg};
    HANDLE thread = CreateThread(nullptr, 0, threadEntry, startRecord, 0, nullptr);
    if (thread == nullptr) {
        // No thread took the record over, so it is freed here.
        delete startRecord;
        return false;
    }
    CloseHandle(thread);  // detached: nobody waits for it
    return true;
}

void sleepMs(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}

std::int64_t counterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

std::int64_t counterFrequency() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<std::int64_t>(f.QuadPart);
    }();
    return frequency;
}

// The performance counter rather than GetTickCount64, which Windows XP lacks.
std::int64_t monotonicMs() {
    const std::int64_t frequency = counterFrequency();
    const std::int64_t ticks = counterNow();
    // Whole seconds and the remainder are scaled apart to keep ticks * 1000 from overflowing:
    // 25000000 ticks at 10000000 per second give 2000 + 500 ms.
    return ticks / frequency * 1000 + ticks % frequency * 1000 / frequency;
}

void lowerOwnPriority() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
}

}  // namespace threads
