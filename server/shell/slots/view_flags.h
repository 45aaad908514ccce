// Which instrument views and windows are open, for the poll thread to ask for their snapshots.
#pragma once

#include <atomic>
#include <cstdint>

// Each view raises its own flag while it exists; nothing else writes them. kInstrumentKinds names
// each view's flag.
struct ViewFlags {
    std::atomic<std::int32_t> radioViewOpen{0};
    std::atomic<std::int32_t> electricsViewOpen{0};
    std::atomic<std::int32_t> gpsViewOpen{0};
    std::atomic<std::int32_t> navigationViewOpen{0};
    // The Radar is open: the poll thread also asks the other connected users for "navi".
    std::atomic<std::int32_t> radarOpen{0};
};
