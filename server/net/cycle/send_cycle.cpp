// sendAll and the sending cycle.
#include "net/cycle/send_cycle.h"

#include "dialog/dialog_port.h"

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
    slot.connectionBroken.store(1);
    return false;
}

SendResult beginSendCycle(UserSlot& slot) {
    if (slot.sendBusy.exchange(1) != 0) return SendResult::Busy;
    if (slot.connState.load() == 1) return SendResult::Sent;
    endSendCycle(slot);
    return SendResult::Short;
}

SendResult sendInCycle(UserSlot& slot, const void* bytes, int length) {
    const SendResult cycle = beginSendCycle(slot);
    if (cycle != SendResult::Sent) return cycle;
    const bool complete = sendToUser(slot, bytes, length);
    endSendCycle(slot);
    return complete ? SendResult::Sent : SendResult::Short;
}

void showSendFailure(DialogPort& port, SendResult result) {
    if (result == SendResult::Busy)
        port.messageBox("Sending cycle is actually busy wait a moment and retry", "Error",
                        MessageIcon::Warning);
    else if (result == SendResult::Short)
        port.messageBox("Cannot send all data to User", "Errore", MessageIcon::Warning);
}
