// Work that the Graph window gives a worker thread, so that no read or write of a log holds its
// GUI thread (which the connection thread's snapshot hand-over waits for), and the hand-over back.
#pragma once

#include <atomic>

// A piece of work run once, on a worker thread of its own. The window starts it with
// startGraphTask and looks at done() from its timer; once done, the task is the window's alone
// again (everything the worker wrote is seen). A window that goes, or no longer wants the result,
// abandons it: it is asked to stop and deleted by whichever side is last.
class GraphTask {
  public:
    virtual ~GraphTask() = default;

    // The work, on the worker thread. It catches its own failures (std::bad_alloc among them):
    // nothing is thrown across threads.
    virtual void run() = 0;

    // Whether run has returned; then the task is the window's to read and delete.
    bool done() const { return stage_.load(std::memory_order_acquire) == kDone; }
    // Whether the window has given it up: run may stop early, its result unused.
    bool abandoned() const { return stage_.load(std::memory_order_relaxed) == kAbandoned; }

  private:
    friend bool startGraphTask(GraphTask* task);
    friend void abandonGraphTask(GraphTask* task);
    friend void finishGraphTask(GraphTask* task);
    static constexpr int kRunning = 0, kDone = 1, kAbandoned = 2;
    std::atomic<int> stage_{kRunning};
};

// Runs task->run() on a new thread; true when that thread started. When none can be started the
// task runs here, on the caller's thread, and is done on return (false).
bool startGraphTask(GraphTask* task);
// Gives the task up: deleted now when done, else by its worker when run returns. Null is nothing.
void abandonGraphTask(GraphTask* task);
