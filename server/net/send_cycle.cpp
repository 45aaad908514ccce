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

bool sendToUser(SocketHandle s, const void* bytes, int length) {
    if (sendAll(s, bytes, length) == length) return true;
    // After a failed or timed-out send the connection's state is unknown: end it, and the
    // connection thread's next wait finds it and handles the disconnect.
    sock::shutdown(s);
    return false;
}

SendResult sendInCycle(UserSlot& slot, const void* bytes, int length) {
    if (slot.sendBusy.exchange(1) != 0) return SendResult::Busy;
    const bool complete = sendToUser(slot.socket.load(), bytes, length);
    slot.sendBusy.store(0);
    return complete ? SendResult::Sent : SendResult::Short;
}

void waitForSendCycle(UserSlot& slot) {
    while (slot.sendBusy.exchange(1) != 0) threads::sleepMs(1);
}

void endSendCycle(UserSlot& slot) {
    slot.sendBusy.store(0);
}
