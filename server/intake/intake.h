// Telemetry intake: what the connection thread hands each received block to.
#pragma once

#include "shell/slots/server_state.h"

// Where slot i's next receive puts its bytes, and at most how many.
inline unsigned char* intakeRoom(ServerState& state, int i, int& length) {
    return receiveRoom(state.slots.slot(i).framing, length);
}

// The `count` bytes just received into slot i's room arrived from its user, next in its stream.
// Returns when they are framed; slot i may then have been released by "quit".
void intakeReceive(ServerState& state, int i, int count);

// The same for `count` bytes that lie elsewhere (what came behind the first message, a test's
// bytes): copied into the room first.
void intakeReceive(ServerState& state, int i, const unsigned char* bytes, int count);
