// A raw TCP client on loopback for the protocol tests, speaking the handshake from the client side.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/little_endian.h"
#include "wire/first_message.h"

class TestClient {
  public:
    explicit TestClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~TestClient() { close(); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool connected() const { return connected_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Reads up to n bytes, waiting at most timeoutMs in all; returns what arrived.
    std::string read(std::size_t n, int timeoutMs = 5000) {
        std::string out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[4096];
            const auto got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) break;
            out.append(buf, static_cast<std::size_t>(got));
        }
        return out;
    }

    // True when the server closed the connection within timeoutMs (no data arrives first).
    bool closedByServer(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char c;
        return ::recv(fd_, &c, 1, 0) <= 0;
    }

    std::string greeting() { return read(kGreetingSize); }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

inline void putInt32(std::string& msg, std::size_t at, std::int32_t v) {
    le::putI32(reinterpret_cast<unsigned char*>(msg.data() + at), v);
}

inline std::int32_t getInt32(const std::string& bytes, std::size_t at) {
    return le::getI32(reinterpret_cast<const unsigned char*>(bytes.data() + at));
}

inline void putText(std::string& msg, std::size_t at, std::size_t size, const std::string& text) {
    std::memcpy(&msg[at], text.data(), std::min(size, text.size()));
}

// "P7" and the like (built by appending, which GCC 12's -Wrestrict accepts).
inline std::string numbered(const char* prefix, int k) {
    std::string s = prefix;
    s += std::to_string(k);
    return s;
}

// A 160-byte INITUSER.
inline std::string initUser(const std::string& callsign, std::int32_t bufferSize = 65535,
                            std::int32_t rate = 4000) {
    using namespace initUserLayout;
    std::string m(kSize, '\0');
    putText(m, 0, 8, "INITUSER");
    putInt32(m, kBufferSize, bufferSize);
    putInt32(m, kTransferRate, rate);
    putText(m, kCallsign, kCallsignSize, callsign);
    putText(m, kUserType, kUserTypeSize, "student");
    putText(m, kMaker, kMakerSize, "Cessna");
    putText(m, kModel, kModelSize, "172 Skyhawk");
    putInt32(m, kEngineCount, 1);
    putText(m, kEngineType, kEngineTypeSize, "piston");
    return m;
}

// Greets the server and sends INITUSER for callsign; returns the server's reply (the 8-byte key
// when the user is admitted).
inline std::string admit(TestClient& client, const std::string& callsign) {
    client.greeting();
    client.send(initUser(callsign));
    return client.read(8);
}

// An 86-byte RESUME.
inline std::string resume(const std::string& callsign, std::int32_t key0, std::int32_t key1) {
    using namespace resumeLayout;
    std::string m(kSize, '\0');
    putText(m, 0, 6, "RESUME");
    putInt32(m, kKey0, key0);
    putInt32(m, kKey1, key1);
    putText(m, kCallsign, kCallsignSize, callsign);
    return m;
}
