// sendAll and the sending cycle.
#include "net/cycle/send_cycle.h"

#include <utility>

#include "base/trace.h"

int sendAll(SocketHandle s, const void* bytes, int length) {
    const char* p = static_cast<const char*>(bytes);
    int sent = 0;
    while (sent < length) {
        const int n = sock::send(s, p + sent, length - sent);
        if (n <= 0) break;
        sent += n;
    }
    return sent;
}

bool sendToUser(UserSlot& slot, const void* bytes, int length) {
    const SocketHandle s = slot.socket.load();
    if (sendAll(s, bytes, length) == length) return true;
    // After a failed or timed-out send the connection's state is unknown: end it (the peer sees
    // the end), and mark it for the connection thread, which handles the disconnect at its next
    // turn whatever the platform's wait makes of a socket shut down.
    sock::shutdown(s);
    slot.connectionBroken.store(kOn);
    return false;
}

SendCycle::SendCycle(UserSlot& slot) : SendCycle(forConnectionChange(slot)) {
    if (!taken()) return;
    if (slot.connState.load() == kConnected) {
        if (trace::on()) traceSeq_ = trace::cycleTaken(slot.index);
        return;
    }
    giveBack();
    result_ = SendResult::Disconnected;
}

SendCycle SendCycle::forConnectionChange(UserSlot& slot) {
    SendCycle cycle;
    if (slot.sendBusy.exchange(kOn) != kOff) return cycle;  // result Busy
    cycle.slot_ = &slot;
    cycle.result_ = SendResult::Sent;
    return cycle;
}

SendCycle::SendCycle(SendCycle&& other) noexcept
    : slot_(std::exchange(other.slot_, nullptr)),
      result_(other.result_),
      traceSeq_(other.traceSeq_) {}

SendCycle& SendCycle::operator=(SendCycle&& other) noexcept {
    if (this != &other) {
        giveBack();
        slot_ = std::exchange(other.slot_, nullptr);
        result_ = other.result_;
        traceSeq_ = other.traceSeq_;
    }
    return *this;
}

bool SendCycle::send(const void* bytes, int length) {
    if (slot_ == nullptr) return false;
    const bool sent = sendToUser(*slot_, bytes, length);
    if (trace::on()) trace::sent(traceSeq_, slot_->index, bytes, length);
    if (sent) return true;
    result_ = SendResult::Short;
    return false;
}

void SendCycle::giveBack() {
    if (slot_ == nullptr) return;
    endSendCycle(*std::exchange(slot_, nullptr));
}

SendResult sendInCycle(UserSlot& slot, const void* bytes, int length) {
    SendCycle cycle(slot);
    if (cycle.taken()) cycle.send(bytes, length);
    return cycle.result();
}
