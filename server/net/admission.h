// The admission handshake of one new connection: greeting, INITUSER or RESUME, and the reply.
#pragma once

struct ServerState;

// The greeting and the fixed replies.
inline constexpr char kGreeting[] = "KESTRELSKYDECK SERVER v1.00 betaTest";  // 36 bytes sent
constexpr int kInitUserSize = 160;
constexpr int kResumeSize = 86;

// Accepts one connection on the listening socket and runs the handshake to its end (bounded by
// kHandshakeLimitMs); returns when the client is admitted, resumed, refused or dropped.
void admitConnection(ServerState& state);
