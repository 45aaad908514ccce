// Start-up of the listening socket.
#pragma once

struct ServerState;

// Starts the socket library and listens on state.port with the longest backlog the system
// allows, telling the operator about each failure. Returns false only when the socket library
// cannot start (the program ends with 1).
// A socket that could not be bound or put to listen is closed, so the connection loop idles.
bool startNetworking(ServerState& state);
