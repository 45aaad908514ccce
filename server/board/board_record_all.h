// The Board's "Record all..." and "Stop all": a preset started, or the recordings stopped, for
// every admitted user (or the selected one) with the Flight recorder's rules and messages, then
// one summary box. No one's window opens or closes.
#pragma once

#include <cstdint>

class BoardPort;
struct ServerState;

// The selected user of the Board (slot -1 for none) picks the users acted on: that one alone,
// or every admitted user when none is selected.
struct BoardChoice {
    int slot = -1;
    std::uint32_t serial = 0;
};

// Opens the open-file dialog on the Presets folder and starts the chosen preset for the users;
// each that records already, is disconnected, has no folder for its log or could not be sent the
// request is named in the summary with its reason. A damaged preset says so and starts nothing.
void recordAll(BoardPort& port, ServerState& state, BoardChoice choice);

// Stop register for the users that record: "rego" to the connected ones, the end at once for the
// disconnected ones, then the summary.
void stopAll(BoardPort& port, ServerState& state, BoardChoice choice);
