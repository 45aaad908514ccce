// admitConnection: the handshake of one new connection, from the greeting to the reply.
#include "net/admission.h"

#include <cstdio>
#include <cstring>

#include "intake/intake.h"
#include "net/resume_key.h"
#include "net/send_cycle.h"
#include "net/user_folder.h"
#include "platform/files.h"
#include "platform/sockets.h"
#include "platform/threads.h"
#include "shell/fixed_text.h"
#include "shell/server_state.h"
#include "shell/user_list.h"

namespace {

constexpr int kFirstReadMax = 256;

std::int32_t readInt32(const unsigned char* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void writeInt32(unsigned char* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(u >> (8 * k));
}

// One receive that waits no later than the deadline; -1 when the deadline passed first.
int recvBefore(SocketHandle s, unsigned char* buffer, int length, std::int64_t deadline) {
    const std::int64_t left = deadline - threads::monotonicMs();
    if (left <= 0) return -1;
    bool readable = false;
    if (sock::selectReadable(&s, 1, static_cast<int>(left), &readable) <= 0) return -1;
    return sock::recv(s, buffer, length);
}

// The handshake of one connection; `slot` is the index taken for it, -1 while none is.
class Handshake {
  public:
    Handshake(ServerState& state, SocketHandle socket)
        : state_(state), buf_(state.recvBuffer), socket_(socket) {}

    void run() {
        const std::int64_t deadline = threads::monotonicMs() + kHandshakeLimitMs;
        if (sendAll(socket_, kGreeting, 36) != 36) return drop();
        int held = recvBefore(socket_, buf_, kFirstReadMax, deadline);
        if (held <= 0) return drop();
        int need = 0;
        if (buf_[0] == 'I')
            need = kInitUserSize;
        else if (buf_[0] == 'R')
            need = kResumeSize;
        else
            return drop();
        while (held < need) {
            const int n = recvBefore(socket_, buf_ + held, kFirstReadMax - held, deadline);
            if (n <= 0) return drop();
            held += n;
        }
        if (std::memcmp(buf_, "INITUSER", 8) == 0 && buf_[16] != 0) return initUser();
        if (std::memcmp(buf_, "RESUME", 6) == 0) return resume();
        // Not a first message, or an INITUSER without a call-sign.
        finish(true);
    }

  private:
    // Closes the connection, gives back the slot taken for it, and returns.
    void drop() {
        sock::close(socket_);
        if (slot_ >= 0) releaseSlot(state_.slots, *state_.gui, slot_, ReleaseWay::Refused);
    }

    // The end of every refusal: close (when asked), refresh the users list, zero recvBuffer.
    void finish(bool close) {
        if (close) sock::close(socket_);
        refreshUserList(state_);
        std::memset(buf_, 0, kRecvBufferSize);
    }

    void refuse(const char* code) {
        sendAll(socket_, code, 8);
        sock::close(socket_);
        if (slot_ >= 0) releaseSlot(state_.slots, *state_.gui, slot_, ReleaseWay::Refused);
        finish(false);
    }

    void initUser() {
        SlotTable& table = state_.slots;
        char callsign[33];
        copyWireText(callsign, buf_ + 16, 32);
        const int free = findFreeSlot(table);
        // A record that cannot be allocated leaves the client without a slot, like a full table.
        if (free < 0 || !allocateSlot(table, free, socket_)) return refuse("error001");
        slot_ = free;
        if (!withinAccessLimits(state_.accessLimits, readInt32(buf_ + 8), readInt32(buf_ + 12)))
            return refuse("error002");
        UserSlot& s = table.slot(slot_);
        bool inUse, keyDrawn = false;
        {
            RecordGuard guard(table.recordLock);
            inUse = callsignInUse(table, callsign);
            if (!inUse) keyDrawn = drawResumeKey(table, s.resumeKey);
        }
        if (inUse) return refuse("error003");
        if (!keyDrawn) return drop();
        unsigned char key[4];
        writeInt32(key, s.resumeKey[0]);
        if (sendAll(socket_, key, 4) != 4) return drop();
        writeInt32(key, s.resumeKey[1]);
        if (sendAll(socket_, key, 4) != 4) return drop();

        std::memcpy(s.callsign, callsign, sizeof callsign);
        const char sep = files::pathSeparator();
        const std::string prefix = state_.serverDir + sep + "UserData" + sep;
        const std::string dir = chooseUserFolder(prefix, userFolderName(callsign));
        std::snprintf(s.userDir, sizeof s.userDir, "%s", dir.c_str());
        copyWireText(s.userType, buf_ + 48, 32);
        s.transferRate = readInt32(buf_ + 12);
        s.bufferSize = readInt32(buf_ + 8);
        copyWireText(s.aircraftMaker, buf_ + 80, 32);
        copyWireText(s.aircraftModel, buf_ + 112, 36);
        copyWireText(s.engineType, buf_ + 152, 8);
        s.engineCount = readInt32(buf_ + 148);
        resetFraming(s);
        s.connState.store(1);
        s.admitted.store(1);
        refreshUserList(state_);
        std::memset(buf_, 0, kRecvBufferSize);
    }

    void resume() {
        char callsign[65];
        copyWireText(callsign, buf_ + 22, 64);
        SlotTable& table = state_.slots;
        UserSlot* s = nullptr;
        SocketHandle old = kNoSocket;
        bool wasConnected = false;
        {
            // Connected again under the record lock, so that a Delete can no longer take it. The
            // swap happens inside a sending cycle, so that no other sender writes to either
            // connection meanwhile and "resume_okk" is the first thing the new one carries.
            RecordGuard guard(table.recordLock);
            const int i =
                findResumeSlot(table, readInt32(buf_ + 6), readInt32(buf_ + 10), callsign);
            if (i >= 0) {
                s = &table.slot(i);
                waitForSendCycle(*s);
                old = s->socket.load();
                wasConnected = s->connState.load() == 1;
                s->socket.store(socket_);
                s->connState.store(1);
            }
        }
        if (s == nullptr) {
            sendAll(socket_, "resume_err", 10);
            return finish(true);
        }
        if (wasConnected) {
            // The earlier connection is replaced; it is no longer watched, so close it here.
            goOutRemove(table, old);
            sock::close(old);
        }
        const bool complete = sendAll(socket_, "resume_okk", 10) == 10;
        endSendCycle(*s);
        if (complete) finish(false);
    }

    ServerState& state_;
    unsigned char* buf_;
    SocketHandle socket_;
    int slot_ = -1;
};

}  // namespace

void admitConnection(ServerState& state) {
    std::memset(state.recvBuffer, 0, kRecvBufferSize);
    const SocketHandle socket = sock::accept(state.listenSocket);
    if (socket == kNoSocket) return;
    sock::setSendTimeout(socket, kSendTimeoutMs);
    Handshake(state, socket).run();
}
