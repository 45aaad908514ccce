// The socket seam: Winsock or BSD sockets behind one set of functions, chosen at build time.
#pragma once

#include <cstddef>
#include <cstdint>

using SocketHandle = std::uintptr_t;
constexpr SocketHandle kNoSocket = 0;  // also what a failed create or accept returns

namespace sock {

// Starts the socket library (Winsock 1.1); false on failure. Nothing to do natively.
bool startup();

// A TCP stream socket, or kNoSocket.
SocketHandle createTcp();

// Binds to the port on every local IPv4 address; false on failure.
bool bindAny(SocketHandle s, int port);

// Listens with the longest backlog the system allows (SOMAXCONN), so that a burst of clients
// waits in the system's queue rather than having its connection attempts dropped.
bool listen(SocketHandle s);

// Accepts one pending connection, or kNoSocket.
SocketHandle accept(SocketHandle listening);

// Waits until at least one of the `count` sockets (count <= 64) is readable, for at most timeoutMs.
// Sets readable[k] for each. Returns the number readable, 0 on time-out, -1 when the wait failed.
int selectReadable(const SocketHandle* sockets, int count, int timeoutMs, bool* readable);

// One receive; returns the byte count, 0 when the peer closed, -1 on error.
int recv(SocketHandle s, void* buffer, int length);

// One send; returns the byte count accepted, 0 or -1 on failure (including a send time-out).
int send(SocketHandle s, const void* bytes, int length);

void close(SocketHandle s);

// Ends both directions of the connection without closing the handle: the peer sees the end, and
// a wait on the socket finds it readable with nothing more to read.
void shutdown(SocketHandle s);

// The local port the socket is bound to, or 0.
int localPort(SocketHandle s);

// Bounds every later blocking send on the socket to timeoutMs.
void setSendTimeout(SocketHandle s, int timeoutMs);

}  // namespace sock
