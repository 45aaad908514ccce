// The portable start-up and shutdown steps of the server.
#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alerts/alerts.h"
#include "lessons/lesson_runs.h"
#include "net/connection_loop.h"
#include "platform/files.h"
#include "platform/gui_port.h"
#include "platform/threads.h"
#include "shell/slot_count.h"
#include "views/poll_thread.h"

// Brings the server up and takes it down in steps that share one ServerState. resolveServerDir
// comes first, because loadSlotTable and createUserDataFolder build their paths on serverDir. The
// slot table has to exist before startWorkerThreads hands the state to its two threads. stopServer
// ends lessons and alerts before it closes the sockets.
void resolveServerDir(ServerState& state) {
    std::string dir = files::currentDirectory();
    const bool known = !dir.empty();
    // A root ("C:\", "/") loses its separator, which every name built on it adds again.
    if (known && dir.back() == files::pathSeparator()) dir.pop_back();
    // A root "/" is empty by now but still counts as known, so names become "/Vslot.dat"; only a
    // failed lookup gives ".".
    state.serverDir = known ? std::move(dir) : std::string(1, '.');
}

// Returns 0, or -1 after telling the operator why, so state.gui must be set beforehand.
int loadSlotTable(ServerState& state) {
    std::string text;
    if (!files::readWholeFile(state.serverDir + files::pathSeparator() + "Vslot.dat", text)) {
        state.gui->messageBox("Cannot open Vslot.dat", "Errore", MessageIcon::Error);
        return -1;
    }
    const std::int32_t count = parseSlotCount(text);
    if (!state.slots.create(count)) {
        char message[128];
        std::snprintf(message, sizeof message,
                      "Not enough memory for the %d user slots of Vslot.dat", count);
        state.gui->messageBox(message, "Errore", MessageIcon::Error);
        return -1;
    }
    return 0;
}

void createUserDataFolder(ServerState& state) {
    files::createDirectory(state.serverDir + files::pathSeparator() + "UserData");
}

int portFromEnvironment(const char* value) {
    if (value == nullptr || *value == 0) return kDefaultPort;
    char* end = nullptr;
    const long port = std::strtol(value, &end, 10);
    // The whole text must be a number in range: "8080" is taken, while "80x" stops at the x and
    // "70000" is too large, so both give the default.
    if (*end != 0 || port < 1 || port > 65535) return kDefaultPort;
    return static_cast<int>(port);
}

void startWorkerThreads(ServerState& state) {
    // Each flag is raised before its thread starts, so the body cannot find it still off.
    state.connectionRun.store(kOn);
    threads::start(connectionThreadBody, &state);
    state.pollRun.store(kOn);
    threads::start(pollThreadBody, &state);
}

void endAlertsAtStop(ServerState& state) {
    for (int i = 0; i < state.slots.slotCount; ++i) {
        // Taken anew for each slot, so other threads can get the lock between users.
        SpinGuard guard(state.slots.recordLock);  // the record stays while its lines are written
        if (state.slots.isAllocated(i))
            endAlertsOf(state.alerts, state.slots.slot(i), "server stopped");
    }
}

// Clearing the run flags does not wait for the threads to end.
void stopServer(ServerState& state) {
    state.connectionRun.store(kOff);
    state.pollRun.store(kOff);
    // The records are not freed at exit: the lessons flown end here, their sheets finished.
    stopLessons(state, -1, 0);
    endAlertsAtStop(state);
    if (state.listenSocket != kNoSocket) sock::close(state.listenSocket);
    for (int i = 0; i < state.slots.slotCount; ++i) {
        if (state.slots.slotState[i].load() == kSlotAllocated &&
            state.slots.slot(i).connState.load() == kConnected)
            sock::close(state.slots.slot(i).socket.load());
    }
}
