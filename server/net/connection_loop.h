// The connection thread: one wait over the listening socket, the connected users' sockets and the
// handshakes under way.
#pragma once

struct Handshakes;
struct ServerState;

constexpr int kReadSetMax = 64;

// One turn of the loop: one wait over the listener, the users and the handshakes under way, then
// a receive from each readable user, the readable handshakes moved on, every pending new
// connection accepted (while the handshake table has room), the connections a sender found broken
// ended, and at most one refresh of the users list for all of it. Returns false when the loop
// must end (wait failed).
bool connectionTurn(ServerState& state, Handshakes& handshakes);

// Runs turns while state.connectionRun is kOn. `arg` is the ServerState.
void connectionThreadBody(void* arg);

// The user of slot i disconnected: connState kDisconnected, socket closed, then either the release
// after Go out or the closing of the live windows.
void handleDisconnect(ServerState& state, int i);
