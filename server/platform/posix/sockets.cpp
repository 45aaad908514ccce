// BSD sockets behind the socket seam, for the native tests.
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace sock {

namespace {
// Carries out the socket seam with BSD calls, keeping the descriptor in the SocketHandle and
// turning failures into kNoSocket, false, 0 or -1. A listening socket goes through createTcp,
// bindAny and listen, then selectReadable and accept; the accepted handle serves recv and send
// until close.
int fd(SocketHandle s) {
    return static_cast<int>(s);
}
}  // namespace

bool startup() {
    return true;
}

SocketHandle createTcp() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    return s < 0 ? kNoSocket : static_cast<SocketHandle>(s);
}

bool bindAny(SocketHandle s, int port) {
    if (s == kNoSocket) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    return ::bind(fd(s), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

bool listen(SocketHandle s) {
    return s != kNoSocket && ::listen(fd(s), SOMAXCONN) == 0;
}

SocketHandle accept(SocketHandle listening) {
    const int c = ::accept(fd(listening), nullptr, nullptr);
    return c < 0 ? kNoSocket : static_cast<SocketHandle>(c);
}

int selectReadable(const SocketHandle* sockets, int count, int timeoutMs, bool* readable) {
    // Holds the seam's limit of 64 sockets; a larger count would write past the array.
    pollfd fds[64];
    for (int k = 0; k < count; ++k) {
        fds[k].fd = fd(sockets[k]);
        fds[k].events = POLLIN;
        fds[k].revents = 0;
    }
    int r;
    do {
        r = ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    int ready = 0;
    for (int k = 0; k < count; ++k) {
        // The entries of readable after this socket are not set, so the array means nothing after
        // -1.
        if (fds[k].revents & POLLNVAL) return -1;  // a closed socket: the wait itself fails
        // A hang-up or an error counts as readable, so that the caller goes on to recv and learns
        // of it there.
        readable[k] = (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        ready += readable[k];
    }
    return ready;
}

int recv(SocketHandle s, void* buffer, int length) {
    const auto n = ::recv(fd(s), buffer, static_cast<size_t>(length), 0);
    return n < 0 ? -1 : static_cast<int>(n);
}

int send(SocketHandle s, const void* bytes, int length) {
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
    // default ends the process.
    const auto n = ::send(fd(s), bytes, static_cast<size_t>(length), MSG_NOSIGNAL);
    return n < 0 ? -1 : static_cast<int>(n);
}

void close(SocketHandle s) {
    if (s != kNoSocket) ::close(fd(s));
}

void shutdown(SocketHandle s) {
    if (s != kNoSocket) ::shutdown(fd(s), SHUT_RDWR);
}

// After a bind to port 0 this gives the port the system picked.
int localPort(SocketHandle s) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd(s), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    return ntohs(addr.sin_port);
}

void setSendTimeout(SocketHandle s, int timeoutMs) {
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    // The rest below a second, in microseconds: 2500 ms becomes 2 s and 500000 µs.
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd(s), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace sock
