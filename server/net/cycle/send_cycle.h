// Sending to a user: sendAll and the sending cycle guarded by the slot's sendBusy flag.
#pragma once

#include "platform/sockets.h"
#include "shell/slots/slot_table.h"

class DialogPort;

// Sends until every byte is gone or a send returns 0 or an error; returns the count sent.
int sendAll(SocketHandle s, const void* bytes, int length);

// sendAll to the slot's user inside a sending cycle that the caller owns: true when every byte
// went out. A short send ends the connection (shut down, not closed, and marked
// connectionBroken), which the connection thread then handles as a disconnect.
bool sendToUser(UserSlot& slot, const void* bytes, int length);

enum class SendResult { Sent, Busy, Short };

// Takes the slot's sending cycle: Sent when the caller now owns it, Busy when another sender has
// it, Short, with the cycle given back, when the user is disconnected, for the closed socket's
// handle may by now be another user's. Inside the cycle the connection cannot go.
SendResult beginSendCycle(UserSlot& slot);

// One sending cycle of one message to the slot's user: Busy when another sender owns the
// connection (nothing sent), Short when the user is disconnected (nothing sent) or fewer than
// `length` bytes went out (and the connection is ended, see sendToUser).
SendResult sendInCycle(UserSlot& slot, const void* bytes, int length);

// Tells the operator why a send did not go out: a box for Busy and for Short, none for Sent.
void showSendFailure(DialogPort& port, SendResult result);
