// The two handlers of the sections that carry no log data: snapshots and acknowledgements.
#pragma once

#include <cstdint>

#include "wire/sections.h"

struct ServerState;

// Copies the body into slot's area of its kind, then tells that user's view of the kind (when
// open) with WM_SNAPSHOT_READY and waits until it has been handled. Another user's view is never
// told.
void storeSnapshot(ServerState& state, int slot, SnapshotKind kind, const unsigned char* body);

// Routes a "cont" value to the sending slot's Engine controls (ackCode 0-1024) or Transition
// window (1025-2048) with WM_SLOT_NOTIFY; anything else, or a closed window, is dropped.
void routeAcknowledgement(ServerState& state, int slot, std::uint32_t value);
