// A small spin lock for state that two threads touch for a few microseconds at a time, and the
// guard that holds it for a scope.
#pragma once

#include <atomic>

class SpinLock {
  public:
    // Waits, giving up the processor between tries, until the lock is free, then takes it.
    void lock();
    void unlock() { flag_.clear(std::memory_order_release); }

  private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

class SpinGuard {
  public:
    explicit SpinGuard(SpinLock& lock) : lock_(lock) { lock_.lock(); }
    ~SpinGuard() { lock_.unlock(); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

  private:
    SpinLock& lock_;
};
