// SpinLock: the wait for the lock.
#include "base/spin_lock.h"

#include "platform/threads.h"

void SpinLock::lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) threads::sleepMs(0);
}
