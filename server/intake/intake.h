// Telemetry intake: what the connection thread hands each received block to.
#pragma once

struct ServerState;

// The `count` bytes at `bytes` arrived from slot i's user, next in its stream (a receive into
// recvBuffer, or what came behind the first message). Returns when they are consumed; slot i may
// then have been released by "quit".
void intakeReceive(ServerState& state, int i, const unsigned char* bytes, int count);
