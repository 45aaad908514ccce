// The connection thread: one wait over the listening socket and the connected users' sockets.
#pragma once

struct ServerState;

constexpr int kReadSetMax = 64;

// One turn of the loop. Returns false when the loop must end (wait failed).
bool connectionTurn(ServerState& state);

// Runs turns while state.connectionRun is 1. `arg` is the ServerState.
void connectionThreadBody(void* arg);

// The user of slot i disconnected: connState 0, socket closed, then either the release after Go
// out or the closing of the live windows.
void handleDisconnect(ServerState& state, int i);
