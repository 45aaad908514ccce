// The snapshot store and the acknowledgement router.
#include "intake/snapshots.h"

#include <array>
#include <cstring>
#include <utility>

#include "alerts/alerts.h"
#include "base/trace.h"
#include "platform/gui_port.h"
#include "platform/threads.h"
#include "shell/slots/instrument_kinds.h"
#include "shell/slots/server_state.h"

namespace {

// The copy of a body of kInstrumentKinds[I] into its area has the row's size as a constant, so
// that it compiles to a few vector moves.
template <std::size_t I>
void copyBody(SnapshotAreas& areas, const unsigned char* body) {
    constexpr const InstrumentKind& kind = kInstrumentKinds[I];
    std::memcpy(snapshotArea(areas, kind), body, static_cast<std::size_t>(kind.bodySize));
}

using CopyBody = void (*)(SnapshotAreas&, const unsigned char*);

template <std::size_t... I>
constexpr std::array<CopyBody, sizeof...(I)> copiesOf(std::index_sequence<I...>) {
    return {&copyBody<I>...};
}

// Indexed by SnapshotKind, like the table.
constexpr std::array<CopyBody, kSnapshotKindCount> kCopyBody =
    copiesOf(std::make_index_sequence<kSnapshotKindCount>());

}  // namespace

std::int64_t ArrivalTime::read() {
    ms_ = threads::monotonicMs();
    read_ = true;
    return ms_;
}

void storeSnapshot(ServerState& state, int slot, SnapshotKind kind, const unsigned char* body,
                   ArrivalTime& arrival) {
    UserSlot& s = state.slots.slot(slot);
    // A "navi" body also moves the Radar's track and is judged for the alerts.
    if (kind == SnapshotKind::Navigation) {
        s.track.addNavi(body, arrival.ms());
        evaluateAlerts(state.alerts, s, body);
    }
    kCopyBody[static_cast<std::size_t>(kind)](s.snapshots, body);
    if (trace::on()) trace::reached(trace::Stage::Stored);
    const WindowHandle window = s.windows[instrumentKind(kind).entry].load();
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
