// The connection thread's loop: accept, receive and notice disconnects.
#include "net/connection_loop.h"

#include "alerts/alerts.h"
#include "base/trace.h"
#include "intake/intake.h"
#include "intake/notices.h"
#include "net/admission.h"
#include "net/cycle/send_cycle.h"
#include "net/user_list.h"
#include "platform/gui_port.h"
#include "platform/sockets.h"
#include "platform/threads.h"
#include "shell/slots/server_state.h"

namespace {

// The read set of one turn: the listening socket first (while another handshake has room), then
// the connected users in slot order, then as many handshakes under way as fit in 64 sockets.
struct ReadSet {
    SocketHandle sockets[kReadSetMax];
    int slotOf[kReadSetMax];  // a slot index, kListener, or kHandshake - h for handshake h
    int count = 0;
};

constexpr int kListener = -1;
constexpr int kHandshake = -2;

// Handshakes that do not fit beside a full set of users are looked at this often.
constexpr int kOverflowWaitMs = 50;

void addHandshakes(const Handshakes& handshakes, int first, ReadSet& set) {
    for (int h = first; h < handshakes.count && set.count < kReadSetMax; ++h) {
        set.sockets[set.count] = handshakes.entries[h].socket;
        set.slotOf[set.count] = kHandshake - h;
        ++set.count;
    }
}

// Returns the number of handshakes that went into the set.
int buildReadSet(ServerState& state, const Handshakes& handshakes, ReadSet& set) {
    set.count = 0;
    // A full handshake table leaves new connections in the listen backlog, and the listener out
    // of the wait, so that it does not wake it at once.
    if (state.listenSocket != kNoSocket && handshakes.count < Handshakes::kMax) {
        set.sockets[0] = state.listenSocket;
        set.slotOf[0] = kListener;
        set.count = 1;
    }
    SlotTable& table = state.slots;
    {
        SpinGuard guard(table.recordLock);
        for (int i = 0; i < table.slotCount && set.count < kReadSetMax; ++i) {
            if (table.slotState[i].load() != kSlotAllocated ||
                table.slot(i).connState.load() != kConnected)
                continue;
            set.sockets[set.count] = table.slot(i).socket.load();
            set.slotOf[set.count] = i;
            ++set.count;
        }
    }
    const int before = set.count;
    addHandshakes(handshakes, 0, set);
    return set.count - before;
}

// Reads once from each readable user in slot order and hands the bytes to the intake.
void receiveFromUsers(ServerState& state, const ReadSet& set, const bool* readable) {
    SlotTable& table = state.slots;
    for (int k = 0; k < set.count; ++k) {
        const int i = set.slotOf[k];
        if (i < 0 || !readable[k]) continue;
        // An earlier slot's "quit" in this turn may not touch this one, but check anyway that the
        // record still belongs to the socket that was waited on.
        if (table.slotState[i].load() != kSlotAllocated) continue;
        UserSlot& s = table.slot(i);
        if (s.admitted.load() != kOn || s.socket.load() != set.sockets[k]) continue;
        int room = 0;
        unsigned char* to = intakeRoom(state, i, room);
        const int n = sock::recv(set.sockets[k], to, room);
        if (n > 0) {
            if (trace::on()) trace::received();
            noteData(s);
            intakeReceive(state, i, n);
        } else {
            handleDisconnect(state, i);
        }
    }
}

// Marks the readable handshakes of one set in `readable`, by handshake index.
void markReadable(const ReadSet& set, const bool* setReadable, bool* readable) {
    for (int k = 0; k < set.count; ++k) {
        if (set.slotOf[k] <= kHandshake && setReadable[k])
            readable[kHandshake - set.slotOf[k]] = true;
    }
}

// Moves every readable handshake on; the ended ones leave the table.
void continueHandshakes(ServerState& state, Handshakes& handshakes, const bool* readable) {
    for (int h = 0; h < handshakes.count; ++h) {
        PendingHandshake& p = handshakes.entries[h];
        if (readable[h] && !continueHandshake(state, p)) p.socket = kNoSocket;
    }
    removeEndedHandshakes(handshakes);
}

// The connections a sender found broken end as disconnects, before the turn's wait.
void endBrokenConnections(ServerState& state) {
    SlotTable& table = state.slots;
    int broken[kReadSetMax];
    int count = 0;
    {
        SpinGuard guard(table.recordLock);
        for (int i = 0; i < table.slotCount && count < kReadSetMax; ++i) {
            if (!table.isAllocated(i)) continue;
            const UserSlot& s = table.slot(i);
            if (s.connState.load() == kConnected && s.connectionBroken.load() == kOn)
                broken[count++] = i;
        }
    }
    // Only this thread frees a connected user's record, so the records are still there.
    for (int k = 0; k < count; ++k) handleDisconnect(state, broken[k]);
}

// The no-data alert of every connected user, judged once a second.
void judgeSilentUsers(ServerState& state) {
    AlertBoard& board = state.alerts;
    const std::uint32_t now = alertClockMs();
    if (static_cast<std::int32_t>(now - board.silenceJudgedMs) < 1000) return;
    board.silenceJudgedMs = now;
    SlotTable& table = state.slots;
    int connected[kReadSetMax];
    int count = 0;
    {
        SpinGuard guard(table.recordLock);
        for (int i = 0; i < table.slotCount && count < kReadSetMax; ++i)
            if (table.isAllocated(i) && table.slot(i).connState.load() == 1) connected[count++] = i;
    }
    // Only this thread frees a connected user's record, so the records are still there.
    for (int k = 0; k < count; ++k) judgeSilence(board, table.slot(connected[k]), now);
}

}  // namespace

void handleDisconnect(ServerState& state, int i) {
    UserSlot& s = state.slots.slot(i);
    // The socket is closed inside a sending cycle, so that no sender still writes to it (or, once
    // the system reuses the handle, to somebody else's connection).
    waitForSendCycle(s);
    s.connState.store(kDisconnected);
    s.connectionBroken.store(kOff);
    const SocketHandle socket = s.socket.load();
    sock::close(socket);
    endSendCycle(s);
    if (goOutFind(state.slots, socket) >= 0) {
        endAlertsOf(state.alerts, s, "quit");
        releaseSlot(state.slots, *state.gui, i, ReleaseWay::AfterGoOut);
        return;
    }
    closeSlotWindows(state.slots, *state.gui, i, kFirstLiveEntry, kLastLiveEntry);
    setAlert(state.alerts, s, kAlertDisconnected, true);
    noteData(s);  // what was asked before the disconnect is not waited for after a RESUME
    markUserListStale(state);
}

namespace {

// Every connection waiting in the listen backlog is taken in, while the handshake table has
// room, so that a burst of clients is greeted at once rather than one a turn. The listener
// readable in the turn's wait holds at least one; a wait that does not block tells of the next.
void acceptPending(ServerState& state, Handshakes& handshakes) {
    while (handshakes.count < Handshakes::kMax && acceptConnection(state, handshakes)) {
        bool more = false;
        if (sock::selectReadable(&state.listenSocket, 1, 0, &more) <= 0 || !more) return;
    }
}

// The turn up to its end: the wait, the users' data, the handshakes and the new connections.
bool waitAndServe(ServerState& state, Handshakes& handshakes) {
    int waitMs = expireHandshakes(handshakes, 250);
    ReadSet set;
    const int watched = buildReadSet(state, handshakes, set);
    if (watched < handshakes.count && waitMs > kOverflowWaitMs) waitMs = kOverflowWaitMs;
    bool anyPositive = false;
    for (int k = 0; k < set.count; ++k)
        anyPositive |= static_cast<std::intptr_t>(set.sockets[k]) > 0;
    if (!anyPositive) {
        threads::sleepMs(10);
        return true;
    }
    bool readable[kReadSetMax] = {};
    const int ready = sock::selectReadable(set.sockets, set.count, waitMs, readable);
    if (ready == 0 && watched == handshakes.count) return true;
    if (ready < 0) {
        if (state.connectionRun.load() == kOn) {
            state.gui->messageBox(
                "The multiconnection system manager have generated an error This system will be "
                "terminated (The Server will not be able to receive the data from the user)",
                "Error critic", MessageIcon::Error);
        }
        return false;
    }
    // Users first, then the handshakes (a RESUME may swap a user's socket), then one new
    // connection: a handshake never holds back the others' data.
    receiveFromUsers(state, set, readable);
    bool handshakeReadable[Handshakes::kMax] = {};
    markReadable(set, readable, handshakeReadable);
    // The handshakes beyond the set, 64 at a time, with waits of their own that do not block.
    for (int first = watched; first < handshakes.count; first += kReadSetMax) {
        ReadSet overflow;
        bool overflowReadable[kReadSetMax] = {};
        addHandshakes(handshakes, first, overflow);
        if (sock::selectReadable(overflow.sockets, overflow.count, 0, overflowReadable) >= 0)
            markReadable(overflow, overflowReadable, handshakeReadable);
    }
    continueHandshakes(state, handshakes, handshakeReadable);
    if (set.count > 0 && set.slotOf[0] == kListener && readable[0])
        acceptPending(state, handshakes);
    return true;
}

}  // namespace

bool connectionTurn(ServerState& state, Handshakes& handshakes) {
    if (!waitAndServe(state, handshakes)) return false;
    endBrokenConnections(state);
    judgeSilentUsers(state);
    // This thread writes every alert line: a spell of lines lost to alerts.log is told once.
    if (state.alerts.log.takeWriteFailure()) raiseNotice(state, kNoticeAlertsLogWrite);
    // One rebuild of the users list shows every admission, refusal, RESUME, disconnect and
    // release of the turn.
    refreshStaleUserList(state);
    return true;
}

void connectionThreadBody(void* arg) {
    ServerState& state = *static_cast<ServerState*>(arg);
    Handshakes& handshakes = *new Handshakes;
    while (state.connectionRun.load() == kOn) {
        if (!connectionTurn(state, handshakes)) break;
    }
    dropHandshakes(handshakes);
    delete &handshakes;
}
