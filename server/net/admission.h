// The admission handshake of new connections: greeting, INITUSER or RESUME, and the reply. Every
// handshake waits in the connection thread's one wait beside the users, each with its own deadline.
#pragma once

#include <cstdint>

#include "platform/sockets.h"
#include "wire/first_message.h"

struct ServerState;

// A first read takes at most this much, and so does the whole first message with what follows it.
constexpr int kFirstReadMax = 256;

// One accepted and greeted connection whose first message is still coming in.
struct PendingHandshake {
    SocketHandle socket = kNoSocket;
    std::int64_t deadline = 0;  // threads::monotonicMs() after which it is dropped
    int held = 0;
    unsigned char buf[kFirstReadMax] = {};
};

// The handshakes under way; the connection thread's own. It holds more than one wait can watch
// (the handshakes beyond the wait's 64 sockets are looked at in waits of their own), so that a
// flood of connections that never speak is taken in at once (and dropped after its 3 s) rather
// than 63 at a time behind the listen backlog.
struct Handshakes {
    static constexpr int kMax = 256;
    PendingHandshake entries[kMax];
    int count = 0;
};

// Accepts one connection on the listening socket and greets it; it then waits in `handshakes`
// (which must have room) for its first message. False when nothing could be accepted.
bool acceptConnection(ServerState& state, Handshakes& handshakes);

// The pending connection's socket is readable: reads once and, when the first message is whole,
// admits, resumes or refuses. Returns true while the handshake goes on; false when it ended (the
// socket is then closed or the user's, and the caller removes the entry).
bool continueHandshake(ServerState& state, PendingHandshake& pending);

// Takes the entries whose socket is kNoSocket (ended handshakes) out of the table.
void removeEndedHandshakes(Handshakes& handshakes);

// Drops every handshake whose deadline has passed, and returns the milliseconds until the next
// deadline (at most `longest`).
int expireHandshakes(Handshakes& handshakes, int longest);

// Closes every pending connection (shutdown).
void dropHandshakes(Handshakes& handshakes);
