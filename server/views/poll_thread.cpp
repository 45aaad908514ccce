// The poll thread's turns: the open views' requests to the selected user and, while the Radar or
// the Board is open or every user is watched, once a second a "navi" request to every other
// connected user; every turn to each user flying a lesson.
#include "views/poll_thread.h"

#include "alerts/alerts.h"
#include "net/cycle/send_cycle.h"
#include "platform/threads.h"
#include "shell/slots/instrument_kinds.h"
#include "shell/slots/server_state.h"

namespace {

// Slot i's sending cycle, taken when the slot holds a connected user and no other sender owns
// it. A user in its handshake is not connected yet.
SendCycle takeCycle(SlotTable& table, int i, bool onlyInLesson = false) {
    // The cycle is taken under the record lock, so that a release cannot free the record between
    // the test of slotState and the taking; the release then waits for the cycle.
    SpinGuard guard(table.recordLock);
    if (!table.isAllocated(i)) return {};
    UserSlot& slot = table.slot(i);
    if (onlyInLesson && slot.lesson.active.load(std::memory_order_relaxed) != kOn) return {};
    // A disconnected user's socket is closed, and its handle may already be another's. Looked at
    // before the cycle too, so that an operator's command on a disconnected user never finds the
    // cycle busy with this thread.
    if (slot.connState.load() != kConnected) return {};
    return SendCycle(slot);
}

// The round of the Radar and the Board: one "navi" to every connected user but `skip` (or only to
// those flying a lesson, whose round comes every turn), each in a cycle of its own. A user whose
// cycle is busy waits for the next round.
void askForPositions(SlotTable& table, int skip, bool onlyInLesson) {
    for (int i = 0; i < table.slotCount; ++i) {
        if (i == skip) continue;
        SendCycle cycle = takeCycle(table, i, onlyInLesson);
        if (!cycle.taken()) continue;
        noteAsked(table.slot(i), alertClockMs());
        cycle.send(instrumentKind(kRadarSnapshot).requestTag, 4);  // a failure ends it
    }
}

}  // namespace

void pollTurn(ServerState& state, bool radarRound) {
    ViewFlags& views = state.views;
    // The flags are read once, at the start of the turn; ask[i] is kInstrumentKinds[i]'s.
    bool ask[kSnapshotKindCount] = {};
    bool viewOpen = false;
    for (int i = 0; i < kSnapshotKindCount; ++i) {
        ask[i] = (views.*kInstrumentKinds[i].pollFlag).load() == kOn;
        viewOpen = viewOpen || ask[i];
    }
    // The Radar, the Board and the watch over every user share the round: each user is still
    // asked once.
    const bool radar =
        radarRound && (views.radarOpen.load() == kOn || views.boardOpen.load() == kOn ||
                       views.watchEveryUser.load() == kOn);

    SlotTable& table = state.slots;
    const int s = table.selectedSlot.load();
    // With a view open the selected user is served by the turn's own cycle, and the Radar's
    // "navi" rides in it rather than adding a fifth cycle a second.
    if (viewOpen) {
        SendCycle cycle = takeCycle(table, s);
        if (cycle.taken()) {
            if (radar || table.slot(s).lesson.active.load() == kOn)
                ask[static_cast<int>(kRadarSnapshot)] = true;
            noteAsked(table.slot(s), alertClockMs());
            // In the table's order, each tag its own send. A failed send is not reported: it
            // ends the connection, and the rest of the turn is skipped.
            for (int i = 0; i < kSnapshotKindCount; ++i)
                if (ask[i] && !cycle.send(kInstrumentKinds[i].requestTag, 4)) break;
        }
    }
    // The lessons' round is every turn: four times a second.
    askForPositions(table, viewOpen ? s : -1, !radar);
}

void pollThreadBody(void* arg) {
    ServerState& state = *static_cast<ServerState*>(arg);
    std::uint32_t turn = 0;
    do {
        pollTurn(state, turn++ % kRadarRoundTurns == 0);
        threads::sleepMs(kPollPeriodMs);
    } while (state.pollRun.load() != kOff);
}
