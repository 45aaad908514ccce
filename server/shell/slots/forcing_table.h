// The forcings a user's client holds: which engines and valves are forced, per slot.
#pragma once

#include <cstdint>

// Index n - 1 for engine or valve n. A flag is set when a Force went out completely and cleared
// only by the client's release or "No Engine" acknowledgement.
struct ForcingTable {
    std::int32_t failForced[4] = {};
    std::int32_t unfailForced[4] = {};
    std::int32_t openForced[4] = {};
    std::int32_t closeForced[4] = {};
};
