// The admission handshakes: greeting, the first message read as it arrives, and the reply.
#include "net/admission.h"

#include <cstring>

#include "alerts/alerts.h"
#include "base/fixed_text.h"
#include "base/little_endian.h"
#include "base/trace.h"
#include "intake/framing.h"
#include "intake/intake.h"
#include "net/cycle/send_cycle.h"
#include "net/resume_key.h"
#include "net/user_folder.h"
#include "net/user_list.h"
#include "platform/files.h"
#include "platform/threads.h"
#include "shell/slots/server_state.h"

namespace {

// The end of the handshake of one connection whose first message is whole; `slot` is the index
// taken for it, -1 while none is.
class Handshake {
  public:
    Handshake(ServerState& state, PendingHandshake& pending)
        : state_(state), buf_(pending.buf), held_(pending.held), socket_(pending.socket) {}

    void run() {
        if (std::memcmp(buf_, "INITUSER", 8) == 0) return initUser();
        if (std::memcmp(buf_, "RESUME", 6) == 0) return resume();
        refuse(nullptr, 0);  // not a first message
    }

  private:
    // Closes the connection, gives back the slot taken for it, and returns.
    void drop() {
        sock::close(socket_);
        if (slot_ >= 0) releaseSlot(state_.slots, *state_.gui, slot_, ReleaseWay::Refused);
    }

    // Sends the reply, if any, drops the connection and shows the list again.
    void refuse(const char* reply, int length) {
        if (length > 0) sendAll(socket_, reply, length);
        drop();
        markUserListStale(state_);
    }

    // Bytes that came after the first message are the start of the user's stream.
    void handOnRest(int slot, int messageSize) {
        const int rest = held_ - messageSize;
        if (rest <= 0) return;
        intakeReceive(state_, slot, buf_ + messageSize, rest);
    }

    void initUser() {
        using namespace initUserLayout;
        SlotTable& table = state_.slots;
        char callsign[kCallsignSize + 1];
        copyWireText(callsign, buf_ + kCallsign, kCallsignSize);
        const int free = findFreeSlot(table);
        // A record that cannot be allocated leaves the client without a slot, like a full table.
        if (free < 0 || !allocateSlot(table, free, socket_)) return refuse("error001", 8);
        slot_ = free;
        const std::int32_t bufferSize = le::getI32(buf_ + kBufferSize);
        const std::int32_t transferRate = le::getI32(buf_ + kTransferRate);
        if (!withinAccessLimits(state_.accessLimits, bufferSize, transferRate))
            return refuse("error002", 8);
        UserSlot& s = table.slot(slot_);
        bool inUse, keyDrawn = false;
        {
            SpinGuard guard(table.recordLock);
            inUse = callsignInUse(table, callsign);
            if (!inUse) keyDrawn = drawResumeKey(table, s.resumeKey);
        }
        if (inUse) return refuse("error003", 8);
        if (!keyDrawn) return drop();
        unsigned char key[4];
        le::putI32(key, s.resumeKey[0]);
        if (sendAll(socket_, key, 4) != 4) return drop();
        le::putI32(key, s.resumeKey[1]);
        if (sendAll(socket_, key, 4) != 4) return drop();

        std::memcpy(s.callsign, callsign, sizeof callsign);
        const char sep = files::pathSeparator();
        const std::string prefix = state_.serverDir + sep + "UserData" + sep;
        s.userDirBase = prefix + userFolderName(callsign);
        s.userDir = chooseUserFolder(prefix, userFolderName(callsign));
        copyWireText(s.userType, buf_ + kUserType, kUserTypeSize);
        s.transferRate = transferRate;
        s.bufferSize = bufferSize;
        copyWireText(s.aircraftMaker, buf_ + kMaker, kMakerSize);
        copyWireText(s.aircraftModel, buf_ + kModel, kModelSize);
        copyWireText(s.engineType, buf_ + kEngineType, kEngineTypeSize);
        s.engineCount = le::getI32(buf_ + kEngineCount);
        resetFraming(s.framing);
        s.connState.store(kConnected);
        s.admitted.store(kOn);
        markUserListStale(state_);
        handOnRest(slot_, kSize);
    }

    void resume() {
        using namespace resumeLayout;
        char callsign[kCallsignSize + 1];
        copyWireText(callsign, buf_ + kCallsign, kCallsignSize);
        SlotTable& table = state_.slots;
        UserSlot* s = nullptr;
        int slot = -1;
        SocketHandle old = kNoSocket;
        bool wasConnected = false;
        SendCycle cycle;
        for (;;) {
            {
                // Connected again under the record lock, so that a Delete can no longer take it.
                // The swap happens inside a sending cycle, so that no other sender writes to
                // either connection meanwhile and "resume_okk" is the first thing the new one
                // carries. The cycle is taken under the lock with one exchange, which keeps the
                // record from being freed; it is never waited for there.
                SpinGuard guard(table.recordLock);
                slot = findResumeSlot(table, le::getI32(buf_ + kKey0), le::getI32(buf_ + kKey1),
                                      callsign);
                if (slot < 0) break;
                s = &table.slot(slot);
                cycle = SendCycle::forConnectionChange(*s);
                if (cycle.taken()) {
                    old = s->socket.load();
                    wasConnected = s->connState.load() == kConnected;
                    s->socket.store(socket_);
                    s->connectionBroken.store(kOff);
                    s->connState.store(kConnected);
                    break;
                }
                s = nullptr;
            }
            // Another sender has the connection: its send ends within the send time-out. Wait
            // with the record lock free, then look for the slot again (a Delete may have taken
            // it meanwhile).
            threads::sleepMs(1);
        }
        if (s == nullptr) return refuse("resume_err", 10);
        // A new connection starts a new stream: a section the dropped connection left half done
        // is lost with it, and must not swallow the first bytes of this one.
        resetFraming(s->framing);
        if (wasConnected) {
            // The earlier connection is replaced; it is no longer watched, so close it here.
            goOutRemove(table, old);
            sock::close(old);
        }
        // A short send marks the connection broken; the connection thread then ends it.
        const bool complete = cycle.send("resume_okk", 10);
        // Given back before the rest of the message is handled: a "quit" in it releases the slot,
        // and the release takes the cycle.
        cycle.giveBack();
        if (!complete) return;
        setAlert(state_.alerts, *s, kAlertDisconnected, false);
        markUserListStale(state_);
        handOnRest(slot, kSize);
    }

    ServerState& state_;
    unsigned char* buf_;
    int held_;
    SocketHandle socket_;
    int slot_ = -1;
};

// The length of the first message that starts with this byte, or 0 for no first message.
int firstMessageSize(unsigned char first) {
    if (first == 'I') return initUserLayout::kSize;
    if (first == 'R') return resumeLayout::kSize;
    return 0;
}

}  // namespace

bool acceptConnection(ServerState& state, Handshakes& handshakes) {
    const SocketHandle socket = sock::accept(state.listenSocket);
    if (socket == kNoSocket) return false;
    sock::setSendTimeout(socket, kSendTimeoutMs);
    // No sending cycle: no other sender knows this connection yet.
    if (sendAll(socket, kGreeting, kGreetingSize) != kGreetingSize) {
        sock::close(socket);
        return true;
    }
    PendingHandshake& p = handshakes.entries[handshakes.count++];
    p.socket = socket;
    p.deadline = threads::monotonicMs() + kHandshakeLimitMs;
    p.held = 0;
    return true;
}

bool continueHandshake(ServerState& state, PendingHandshake& p) {
    const int n = sock::recv(p.socket, p.buf + p.held, kFirstReadMax - p.held);
    if (n <= 0) {
        sock::close(p.socket);
        return false;
    }
    if (trace::on()) trace::received();  // sections behind the first message are framed here
    p.held += n;
    const int need = firstMessageSize(p.buf[0]);
    if (need == 0) {
        sock::close(p.socket);
        return false;
    }
    if (p.held < need) return true;
    Handshake(state, p).run();
    return false;
}

void removeEndedHandshakes(Handshakes& handshakes) {
    int kept = 0;
    for (int k = 0; k < handshakes.count; ++k) {
        if (handshakes.entries[k].socket == kNoSocket) continue;
        if (kept != k) handshakes.entries[kept] = handshakes.entries[k];
        ++kept;
    }
    handshakes.count = kept;
}

int expireHandshakes(Handshakes& handshakes, int longest) {
    const std::int64_t now = threads::monotonicMs();
    std::int64_t wait = longest;
    for (int k = 0; k < handshakes.count; ++k) {
        PendingHandshake& p = handshakes.entries[k];
        if (p.deadline <= now) {
            sock::close(p.socket);  // silent, or only part of its first message
            p.socket = kNoSocket;
        } else if (p.deadline - now < wait) {
            wait = p.deadline - now;
        }
    }
    removeEndedHandshakes(handshakes);
    return static_cast<int>(wait);
}

void dropHandshakes(Handshakes& handshakes) {
    for (int k = 0; k < handshakes.count; ++k) sock::close(handshakes.entries[k].socket);
    handshakes.count = 0;
}
