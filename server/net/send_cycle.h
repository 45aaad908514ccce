// Sending to a user: sendAll and the sending cycle guarded by the slot's sendBusy flag.
#pragma once

#include "platform/sockets.h"
#include "shell/slot_table.h"

// Sends until every byte is gone or a send returns 0 or an error; returns the count sent.
int sendAll(SocketHandle s, const void* bytes, int length);

// sendAll to a user inside a sending cycle that the caller owns: true when every byte went out.
// A short send ends the connection (shut down, not closed), which the connection thread then
// handles as a disconnect.
bool sendToUser(SocketHandle s, const void* bytes, int length);

enum class SendResult { Sent, Busy, Short };

// One sending cycle of one message to the slot's user: Busy when another sender owns the
// connection (nothing sent), Short when fewer than `length` bytes went out (and the connection is
// ended, see sendToUser).
SendResult sendInCycle(UserSlot& slot, const void* bytes, int length);

// Takes the slot's sending cycle, waiting for a running one to end; endSendCycle gives it back.
void waitForSendCycle(UserSlot& slot);
void endSendCycle(UserSlot& slot);
