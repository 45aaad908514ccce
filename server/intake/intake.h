// Telemetry intake: what the connection thread hands each received block to.
#pragma once

struct ServerState;
struct UserSlot;

// The `count` bytes at the start of recvBuffer arrived from slot i's user. Returns when they are
// consumed.
void intakeReceive(ServerState& state, int i, int count);

// Puts the slot's receive framing into its initial state (nothing pending).
void resetFraming(UserSlot& slot);
