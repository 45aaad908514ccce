// The poll thread's turns.
#include "views/poll_thread.h"

#include "net/send_cycle.h"
#include "platform/threads.h"
#include "shell/server_state.h"

void pollTurn(ServerState& state) {
    ViewFlags& views = state.views;
    const bool radio = views.radioViewOpen.load() == 1;
    const bool electrics = views.electricsViewOpen.load() == 1;
    const bool gps = views.gpsViewOpen.load() == 1;
    const bool navigation = views.navigationViewOpen.load() == 1;
    // With no view open the turn leaves the sending cycle to the operator's commands.
    if (!(radio || electrics || gps || navigation)) return;

    SlotTable& table = state.slots;
    const int s = table.selectedSlot.load();
    UserSlot* slot = nullptr;
    {
        // The cycle is taken under the record lock, so that a release cannot free the record
        // between the test of slotState and the taking; the release then waits for the cycle.
        RecordGuard guard(table.recordLock);
        if (!table.isAllocated(s)) return;
        slot = &table.slot(s);
        // A disconnected user's socket is closed, and its handle may already be another's.
        if (slot->connState.load() != 1) return;
        if (slot->sendBusy.exchange(1) != 0) return;
    }
    // A failed send is not reported: it ends the connection, and the rest of the turn is skipped.
    bool ok = true;
    if (radio) ok = sendToUser(*slot, "radi", 4);
    if (ok && electrics) ok = sendToUser(*slot, "elec", 4);
    if (ok && gps) ok = sendToUser(*slot, "gpso", 4);
    if (ok && navigation) sendToUser(*slot, "navi", 4);
    endSendCycle(*slot);
}

void pollThreadBody(void* arg) {
    ServerState& state = *static_cast<ServerState*>(arg);
    do {
        pollTurn(state);
        threads::sleepMs(kPollPeriodMs);
    } while (state.pollRun.load() != 0);
}
