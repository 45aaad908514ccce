// The snapshot store and the acknowledgement router.
#include "intake/snapshots.h"

#include <cstring>

#include "platform/gui_port.h"
#include "shell/server_state.h"

void storeSnapshot(ServerState& state, SnapshotKind kind, const unsigned char* body) {
    Snapshots& s = state.snapshots;
    unsigned char* area = nullptr;
    std::size_t size = 0;
    std::atomic<WindowHandle>* view = nullptr;
    switch (kind) {
        case SnapshotKind::Navigation:
            area = s.navSnapshot, size = sizeof s.navSnapshot, view = &s.navViewHandle;
            break;
        case SnapshotKind::Radio:
            area = s.radioSnapshot, size = sizeof s.radioSnapshot, view = &s.radioViewHandle;
            break;
        case SnapshotKind::Electrics:
            area = s.elecSnapshot, size = sizeof s.elecSnapshot, view = &s.elecViewHandle;
            break;
        case SnapshotKind::Gps:
            area = s.gpsSnapshot, size = sizeof s.gpsSnapshot, view = &s.gpsViewHandle;
            break;
    }
    std::memcpy(area, body, size);
    const WindowHandle window = view->load();
    if (window != 0) state.gui->sendPrivate(window, WM_SNAPSHOT_READY, 0, 0);
}

void routeAcknowledgement(ServerState& state, int slot, std::uint32_t value) {
    const std::uint32_t ackCode = value & 0xFFFFu;
    const std::uint32_t ackParam = value >> 16;
    UserSlot& s = state.slots.slot(slot);
    if (ackCode <= 1024) {
        const WindowHandle w = s.windows[kEngineControlsEntry].load();
        if (w != 0) state.gui->sendPrivate(w, WM_SLOT_NOTIFY, 0, static_cast<std::intptr_t>(ackCode));
    } else if (ackCode <= 2048) {
        const WindowHandle w = s.windows[kTransitionEntry].load();
        if (w != 0)
            state.gui->sendPrivate(w, WM_SLOT_NOTIFY, ackCode - 1024,
                                   static_cast<std::intptr_t>(ackParam));
    }
}
