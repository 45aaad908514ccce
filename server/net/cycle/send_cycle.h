// Sending to a user: sendAll and the sending cycle guarded by the slot's sendBusy flag.
#pragma once

#include "platform/sockets.h"
#include "shell/slots/slot_table.h"

// Sends until every byte is gone or a send returns 0 or an error; returns the count sent.
int sendAll(SocketHandle s, const void* bytes, int length);

// sendAll to the slot's user inside a sending cycle that the caller owns: true when every byte
// went out. A short send ends the connection (shut down, not closed, and marked
// connectionBroken), which the connection thread then handles as a disconnect.
bool sendToUser(UserSlot& slot, const void* bytes, int length);

// What one sending cycle came to.
enum class SendResult {
    Sent,          // the cycle was taken and every byte went out
    Busy,          // another sender owns the connection; nothing was sent
    Disconnected,  // the user is disconnected; nothing was sent
    Short,         // fewer bytes went out than asked; the connection is ended (see sendToUser)
};

// One sender's ownership of a user's socket: the slot's sending cycle, taken by the constructor
// with one atomic exchange and given back by the destructor, so that every way out of the
// sender gives it back. It can be moved (to another thread with the job it sends), and then the
// receiver gives it back. Inside the cycle the connection cannot go.
class SendCycle {
  public:
    // Holds no cycle.
    SendCycle() = default;
    // A sender's cycle: taken when the user is connected and no other sender has it. For a
    // disconnected user the cycle is given back at once, for the closed socket's handle may by
    // now be another user's.
    explicit SendCycle(UserSlot& slot);
    // The cycle for a change of the connection itself (the RESUME swap): taken whatever the
    // connection's state, when no other sender has it.
    static SendCycle forConnectionChange(UserSlot& slot);

    SendCycle(SendCycle&& other) noexcept;
    SendCycle& operator=(SendCycle&& other) noexcept;
    SendCycle(const SendCycle&) = delete;
    SendCycle& operator=(const SendCycle&) = delete;
    ~SendCycle() { giveBack(); }

    // True while this object owns the slot's cycle.
    bool taken() const { return slot_ != nullptr; }
    // Sends the bytes to the user (sendToUser) inside the cycle: false, and result() Short, when
    // they did not all go out; false, sending nothing, when the cycle is not held.
    bool send(const void* bytes, int length);
    // Busy or Disconnected when the cycle was not taken, Short once a send in it fell short,
    // Sent while the cycle is taken and no send in it fell short.
    SendResult result() const { return result_; }
    // Gives the cycle back now (nothing when not held); the slot is not touched afterwards.
    void giveBack();

  private:
    UserSlot* slot_ = nullptr;
    SendResult result_ = SendResult::Busy;
    std::uint32_t traceSeq_ = 0;  // the cycle's sequence number in the latency trace
};

// One sending cycle of one message to the slot's user.
SendResult sendInCycle(UserSlot& slot, const void* bytes, int length);
