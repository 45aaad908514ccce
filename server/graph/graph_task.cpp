// Starting a Graph task on its worker thread, and whichever side is last deleting it.
#include "graph/graph_task.h"

#include "platform/threads.h"

void finishGraphTask(GraphTask* task);

namespace {

void taskBody(void* arg) {
    finishGraphTask(static_cast<GraphTask*>(arg));
}

}  // namespace

// The worker's end: run, then done, unless the window gave the task up meanwhile.
void finishGraphTask(GraphTask* task) {
    task->run();
    int running = GraphTask::kRunning;
    if (!task->stage_.compare_exchange_strong(running, GraphTask::kDone, std::memory_order_acq_rel))
        delete task;  // abandoned: nobody waits for it
}

bool startGraphTask(GraphTask* task) {
    if (threads::start(taskBody, task)) return true;
    finishGraphTask(task);
    return false;
}

void abandonGraphTask(GraphTask* task) {
    if (task == nullptr) return;
    int running = GraphTask::kRunning;
    // Running: the worker deletes it when run returns. Done: it is the window's, deleted here.
    if (!task->stage_.compare_exchange_strong(running, GraphTask::kAbandoned,
                                              std::memory_order_acq_rel))
        delete task;
}
