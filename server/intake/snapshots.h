// The instrument snapshot areas (one per kind for the whole server), the views' window handles,
// and the two handlers of the sections that carry no log data.
#pragma once

#include <atomic>
#include <cstdint>

#include "intake/framing.h"
#include "platform/window_handle.h"

struct ServerState;

struct Snapshots {
    unsigned char navSnapshot[kNavBodySize] = {};
    unsigned char radioSnapshot[kRadioBodySize] = {};
    unsigned char elecSnapshot[kElecBodySize] = {};
    unsigned char gpsSnapshot[kGpsBodySize] = {};
    // Each view's window while it is open (its viewHandle), 0 otherwise.
    std::atomic<WindowHandle> navViewHandle{0};
    std::atomic<WindowHandle> radioViewHandle{0};
    std::atomic<WindowHandle> elecViewHandle{0};
    std::atomic<WindowHandle> gpsViewHandle{0};
};

// Copies the body into its area, then tells the kind's view (when open) with WM_SNAPSHOT_READY
// and waits until it has been handled.
void storeSnapshot(ServerState& state, SnapshotKind kind, const unsigned char* body);

// Routes a "cont" value to the sending slot's Engine controls (ackCode 0-1024) or Transition
// window (1025-2048) with WM_SLOT_NOTIFY; anything else, or a closed window, is dropped.
void routeAcknowledgement(ServerState& state, int slot, std::uint32_t value);
