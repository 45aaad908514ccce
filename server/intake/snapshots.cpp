// The snapshot store and the acknowledgement router.
#include "intake/snapshots.h"

#include <cstring>

#include "alerts/alerts.h"
#include "base/trace.h"
#include "lessons/lesson_runs.h"
#include "platform/gui_port.h"
#include "platform/threads.h"
#include "shell/slots/instrument_kinds.h"
#include "shell/slots/server_state.h"

std::int64_t ArrivalTime::read() {
    ms_ = threads::monotonicMs();
    read_ = true;
    return ms_;
}

void storeSnapshot(ServerState& state, int slot, SnapshotKind kind, const unsigned char* body,
                   ArrivalTime& arrival) {
    UserSlot& s = state.slots.slot(slot);
    // A "navi" body also moves the Radar's track, is judged for the alerts and graded for the
    // user's lesson.
    if (kind == SnapshotKind::Navigation) {
        s.track.addNavi(body, arrival.ms());
        evaluateAlerts(state.alerts, s, body);
        gradeLessonNavi(s, body, arrival.ms());
    }
    // The length comes from the kinds' table, so the copy is the library's: a copy of a constant
    // length compiled to a string move, whose start-up costs more than the copy.
    const InstrumentKind& k = instrumentKind(kind);
    std::memcpy(snapshotArea(s.snapshots, k), body, static_cast<std::size_t>(k.bodySize));
    if (trace::on()) trace::reached(trace::Stage::Stored);
    const WindowHandle window = s.windows[k.entry].load();
    if (window != 0) state.gui->snapshotReady(window);
}

void storeSnapshot(ServerState& state, int slot, SnapshotKind kind, const unsigned char* body) {
    ArrivalTime now;
    storeSnapshot(state, slot, kind, body, now);
}

void routeAcknowledgement(ServerState& state, int slot, std::uint32_t value) {
    const std::uint32_t ackCode = value & 0xFFFFu;
    const std::uint32_t ackParam = value >> 16;
    UserSlot& s = state.slots.slot(slot);
    noteAcknowledgement(state.alerts, s, ackCode);
    if (ackCode <= 1024) {
        const WindowHandle w = s.windows[kEngineControlsEntry].load();
        if (w != 0) state.gui->slotNotify(w, 0, static_cast<std::intptr_t>(ackCode));
    } else if (ackCode <= 2048) {
        const WindowHandle w = s.windows[kTransitionEntry].load();
        if (w != 0) state.gui->slotNotify(w, ackCode - 1024, static_cast<std::intptr_t>(ackParam));
    }
}
