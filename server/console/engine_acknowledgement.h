// What a client's engine acknowledgement (codes 100 to 165) shows and which forcings it ends.
#pragma once

#include <optional>

#include "shell/slots/forcing_table.h"

struct EngineAcknowledgement {
    int statusId;      // the status text of the Engine controls dialog that shows it
    const char* text;  // the text put there
};

// Looks the code up, clears the forcing flags it releases in `table` and returns what to show.
// Codes outside 100 to 165 change nothing and give nothing.
std::optional<EngineAcknowledgement> applyEngineAcknowledgement(ForcingTable& table, long code);
