// sendAll and the sending cycle.
#include "net/send_cycle.h"

#include "platform/threads.h"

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

SendResult sendInCycle(UserSlot& slot, const void* bytes, int length) {
    if (slot.sendBusy.exchange(1) != 0) return SendResult::Busy;
    const int sent = sendAll(slot.socket.load(), bytes, length);
    slot.sendBusy.store(0);
    return sent == length ? SendResult::Sent : SendResult::Short;
}

void waitForSendCycle(UserSlot& slot) {
    while (slot.sendBusy.exchange(1) != 0) threads::sleepMs(1);
}

void endSendCycle(UserSlot& slot) {
    slot.sendBusy.store(0);
}
