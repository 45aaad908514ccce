// Which instrument views and windows are open, for the poll thread to ask for their snapshots.
#pragma once

#include <atomic>
#include <cstdint>

#include "shell/slots/slot_states.h"

// Each view raises its own flag while it exists; nothing else writes them. kInstrumentKinds names
// each view's flag.
struct ViewFlags {
    std::atomic<std::int32_t> radioViewOpen{kOff};
    std::atomic<std::int32_t> electricsViewOpen{kOff};
    std::atomic<std::int32_t> gpsViewOpen{kOff};
    std::atomic<std::int32_t> navigationViewOpen{kOff};
    // The Radar is open: the poll thread also asks the other connected users for "navi".
    std::atomic<std::int32_t> radarOpen{kOff};
    // The Board is open: the same once-a-second round, one for both when both are open.
    std::atomic<std::int32_t> boardOpen{kOff};
    // "Watch every user": the same round whatever is open, so that every user's alerts are
    // judged (start-up sets it from Alerts.txt, Server Option changes it).
    std::atomic<std::int32_t> watchEveryUser{kOff};
};
