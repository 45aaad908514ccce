// The connection thread's loop: accept, receive and notice disconnects.
#include "net/connection_loop.h"

#include "intake/intake.h"
#include "net/admission.h"
#include "net/send_cycle.h"
#include "platform/gui_port.h"
#include "platform/sockets.h"
#include "platform/threads.h"
#include "shell/server_state.h"
#include "shell/user_list.h"

namespace {

// The read set of one turn: the listening socket first, then the connected users in slot order.
struct ReadSet {
    SocketHandle sockets[kReadSetMax];
    int slotOf[kReadSetMax];  // -1 for the listening socket
    int count = 0;
};

void buildReadSet(ServerState& state, ReadSet& set) {
    set.count = 0;
    if (state.listenSocket != kNoSocket) {
        set.sockets[0] = state.listenSocket;
        set.slotOf[0] = -1;
        set.count = 1;
    }
    SlotTable& table = state.slots;
    RecordGuard guard(table.recordLock);
    for (int i = 0; i < table.slotCount && set.count < kReadSetMax; ++i) {
        if (table.slotState[i].load() != 1 || table.slot(i).connState.load() != 1) continue;
        set.sockets[set.count] = table.slot(i).socket.load();
        set.slotOf[set.count] = i;
        ++set.count;
    }
}

}  // namespace

void handleDisconnect(ServerState& state, int i) {
    UserSlot& s = state.slots.slot(i);
    // The socket is closed inside a sending cycle, so that no sender still writes to it (or, once
    // the system reuses the handle, to somebody else's connection).
    waitForSendCycle(s);
    s.connState.store(0);
    const SocketHandle socket = s.socket.load();
    sock::close(socket);
    endSendCycle(s);
    if (goOutFind(state.slots, socket) >= 0) {
        releaseSlot(state.slots, *state.gui, i, ReleaseWay::AfterGoOut);
        return;
    }
    closeSlotWindows(state.slots, *state.gui, i, 1, 31);
    refreshUserList(state);
}

bool connectionTurn(ServerState& state) {
    ReadSet set;
    buildReadSet(state, set);
    bool anyPositive = false;
    for (int k = 0; k < set.count; ++k)
        anyPositive |= static_cast<std::intptr_t>(set.sockets[k]) > 0;
    if (!anyPositive) {
        threads::sleepMs(10);
        return true;
    }
    bool readable[kReadSetMax] = {};
    const int ready = sock::selectReadable(set.sockets, set.count, 250, readable);
    if (ready == 0) return true;
    if (ready < 0) {
        if (state.connectionRun.load() == 1) {
            state.gui->messageBox(
                "The multiconnection system manager have generated an error This system will be "
                "terminated (The Server will not be able to receive the data from the user)",
                "Error critic", MessageIcon::Error);
        }
        return false;
    }
    if (set.count > 0 && set.slotOf[0] == -1 && readable[0]) {
        admitConnection(state);
        return true;
    }
    SlotTable& table = state.slots;
    for (int k = 0; k < set.count; ++k) {
        const int i = set.slotOf[k];
        if (i < 0 || !readable[k]) continue;
        // An earlier slot's "quit" in this turn may not touch this one, but check anyway that the
        // record still belongs to the socket that was waited on.
        if (table.slotState[i].load() != 1) continue;
        UserSlot& s = table.slot(i);
        if (s.admitted.load() != 1 || s.socket.load() != set.sockets[k]) continue;
        const int n = sock::recv(set.sockets[k], state.recvBuffer, kRecvBlockMax);
        if (n > 0)
            intakeReceive(state, i, n);
        else
            handleDisconnect(state, i);
    }
    return true;
}

void connectionThreadBody(void* arg) {
    ServerState& state = *static_cast<ServerState*>(arg);
    while (state.connectionRun.load() == 1) {
        if (!connectionTurn(state)) break;
    }
}
