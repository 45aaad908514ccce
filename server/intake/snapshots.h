// The two handlers of the sections that carry no log data: snapshots and acknowledgements.
#pragma once

#include <cstdint>

#include "wire/sections.h"

struct ServerState;

// When a received block arrived: the monotonic clock, read once for the block, when the first
// section that needs it is handled.
class ArrivalTime {
  public:
    std::int64_t ms() { return read_ ? ms_ : read(); }

  private:
    std::int64_t read();
    bool read_ = false;
    std::int64_t ms_ = 0;
};

// Copies the body into slot's area of its kind, then tells that user's view of the kind (when
// open) with WM_SNAPSHOT_READY and waits until it has been handled. Another user's view is never
// told. A "navi" body also moves the user's Radar track, at the block's arrival time.
void storeSnapshot(ServerState& state, int slot, SnapshotKind kind, const unsigned char* body,
                   ArrivalTime& arrival);
// The same for a body that arrived now.
void storeSnapshot(ServerState& state, int slot, SnapshotKind kind, const unsigned char* body);

// Routes a "cont" value to the sending slot's Engine controls (ackCode 0-1024) or Transition
// window (1025-2048) with WM_SLOT_NOTIFY; anything else, or a closed window, is dropped.
void routeAcknowledgement(ServerState& state, int slot, std::uint32_t value);
