// The snapshot store and the acknowledgement router.
#include "intake/snapshots.h"

#include <cstring>

#include "alerts/alerts.h"
#include "platform/gui_port.h"
#include "platform/threads.h"
#include "shell/slots/server_state.h"

namespace {

// The copy has the area's own constant size, so that it compiles to a few vector moves.
template <std::size_t N>
void store(ServerState& state, unsigned char (&area)[N], const std::atomic<WindowHandle>& view,
           const unsigned char* body) {
    std::memcpy(area, body, N);
    const WindowHandle window = view.load();
    if (window != 0) state.gui->sendPrivate(window, WM_SNAPSHOT_READY, 0, 0);
}

}  // namespace

void storeSnapshot(ServerState& state, int slot, SnapshotKind kind, const unsigned char* body) {
    UserSlot& s = state.slots.slot(slot);
    SnapshotAreas& a = s.snapshots;
    switch (kind) {
        case SnapshotKind::Navigation:
            s.track.add(radarFix(body, threads::monotonicMs()));
            evaluateAlerts(state.alerts, s, body);
            return store(state, a.navSnapshot, s.windows[kNavigationViewEntry], body);
        case SnapshotKind::Radio:
            return store(state, a.radioSnapshot, s.windows[kRadioViewEntry], body);
        case SnapshotKind::Electrics:
            return store(state, a.elecSnapshot, s.windows[kElectricsViewEntry], body);
        case SnapshotKind::Gps:
            return store(state, a.gpsSnapshot, s.windows[kGpsViewEntry], body);
    }
}

void routeAcknowledgement(ServerState& state, int slot, std::uint32_t value) {
    const std::uint32_t ackCode = value & 0xFFFFu;
    const std::uint32_t ackParam = value >> 16;
    UserSlot& s = state.slots.slot(slot);
    noteAcknowledgement(state.alerts, s, ackCode);
    if (ackCode <= 1024) {
        const WindowHandle w = s.windows[kEngineControlsEntry].load();
        if (w != 0)
            state.gui->sendPrivate(w, WM_SLOT_NOTIFY, 0, static_cast<std::intptr_t>(ackCode));
    } else if (ackCode <= 2048) {
        const WindowHandle w = s.windows[kTransitionEntry].load();
        if (w != 0)
            state.gui->sendPrivate(w, WM_SLOT_NOTIFY, ackCode - 1024,
                                   static_cast<std::intptr_t>(ackParam));
    }
}
