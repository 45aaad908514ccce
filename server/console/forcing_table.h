// The forcings a user's client holds: which engines and valves are forced, per slot.
#pragma once

#include <cstdint>

#include "console/engine_command.h"

// Index n - 1 for engine or valve n. A flag is set when a Force went out completely and cleared
// only by the client's release or "No Engine" acknowledgement.
struct ForcingTable {
    std::int32_t failForced[4] = {};
    std::int32_t unfailForced[4] = {};
    std::int32_t openForced[4] = {};
    std::int32_t closeForced[4] = {};
};

// True when the order must be refused because a forcing of the same engine (fail, unfail) or of
// the same valve (open, close) is in execution. Unforce and starts are never refused.
bool forcingRefuses(const ForcingTable& table, const EngineOrder& order);

// Records a Force that went out completely; other orders leave the table as it is.
void noteForceSent(ForcingTable& table, const EngineOrder& order);
