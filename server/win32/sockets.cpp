// Winsock implementation of the socket seam.
#include "platform/sockets.h"

#include "dialog/win32/windows_headers.h"
// winsock2.h after the lean windows.h, which leaves the old winsock.h out.
#include <winsock2.h>

namespace {

// Wraps Winsock behind portable handles: native and portable convert at the boundary, where
// INVALID_SOCKET becomes kNoSocket. startup has to succeed first, since Winsock refuses socket
// calls until then. A server then runs createTcp, bindAny and listen in that order, and accept
// yields a handle for a new connection. Where a failure is reported, it comes back as false,
// kNoSocket, -1 or, from localPort, 0.
SOCKET native(SocketHandle s) {
    return static_cast<SOCKET>(s);
}

SocketHandle portable(SOCKET s) {
    return s == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(s);
}

}  // namespace

namespace sock {

bool startup() {
    WSADATA data;
    return WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

SocketHandle createTcp() {
    return portable(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
}

// No SO_REUSEADDR: on Windows it would let a second server bind the same port.
bool bindAny(SocketHandle s, int port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<u_short>(port));
    return ::bind(native(s), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool listen(SocketHandle s) {
    return ::listen(native(s), SOMAXCONN) == 0;
}

SocketHandle accept(SocketHandle listening) {
    return portable(::accept(native(listening), nullptr, nullptr));
}

int selectReadable(const SocketHandle* sockets, int count, int timeoutMs, bool* readable) {
    // An fd_set holds at most FD_SETSIZE sockets, so only that many from the front are watched and
    // get a flag.
    if (count > FD_SETSIZE) count = FD_SETSIZE;
    fd_set set;
    FD_ZERO(&set);
    for (int k = 0; k < count; ++k) FD_SET(native(sockets[k]), &set);
    timeval timeout;
    timeout.tv_sec = timeoutMs / 1000;
    // The remainder below a second becomes microseconds: 1500 ms gives 1 s and 500000 us.
    timeout.tv_usec = (timeoutMs % 1000) * 1000;
    const int ready = ::select(0, &set, nullptr, nullptr, &timeout);
    if (ready == SOCKET_ERROR) return -1;
    // select has cut the set down to the readable sockets, so a timeout clears these flags; on -1
    // they stay unwritten.
    for (int k = 0; k < count; ++k) readable[k] = FD_ISSET(native(sockets[k]), &set) != 0;
    return ready;
}

int recv(SocketHandle s, void* buffer, int length) {
    const int n = ::recv(native(s), static_cast<char*>(buffer), length, 0);
    return n == SOCKET_ERROR ? -1 : n;
}

int send(SocketHandle s, const void* bytes, int length) {
    const int n = ::send(native(s), static_cast<const char*>(bytes), length, 0);
    return n == SOCKET_ERROR ? -1 : n;
}

void close(SocketHandle s) {
    ::closesocket(native(s));
}

void shutdown(SocketHandle s) {
    ::shutdown(native(s), SD_BOTH);
}

int localPort(SocketHandle s) {
    sockaddr_in addr{};
    int len = sizeof addr;
    if (::getsockname(native(s), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return ntohs(addr.sin_port);
}

void setSendTimeout(SocketHandle s, int timeoutMs) {
    // Winsock takes this timeout as a DWORD of milliseconds, not a timeval; 0 means no limit.
    const DWORD ms = static_cast<DWORD>(timeoutMs);
    ::setsockopt(native(s), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

}  // namespace sock
