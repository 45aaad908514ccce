// Sending one engine order to a user: the refusals, the send and the forcing it starts.
#pragma once

#include "console/engine_command.h"
#include "net/cycle/send_cycle.h"
#include "net/cycle/send_failure_messages.h"
#include "shell/slots/slot_table.h"

enum class EngineSendResult {
    Sent,
    Disconnected,        // the user's connection is down
    ForcingInExecution,  // a forcing of the same engine or valve is held
    Busy,                // another sender owns the connection
    Short,               // fewer than 12 bytes went out
};

struct EngineSendOutcome {
    EngineSendResult result;
    int statusId;          // the order's status text in the Engine controls dialog
    const char* waitText;  // what it shows after a complete send; nullptr otherwise
};

// Runs the sending procedure for the order on slot `slot` (the selected one, on the GUI thread):
// refuses it when the user is disconnected or a forcing is in execution, sends the 12 bytes in
// one sending cycle and, for a Force sent completely, sets its flag in the slot's forcing table.
// With `held`, the order goes out in that sending cycle, which the caller took and gives back
// (Busy or Disconnected when it was not taken).
EngineSendOutcome sendEngineCommand(UserSlot& slot, const EngineOrder& order,
                                    SendCycle* held = nullptr);

// The operator's message for a refusal or failure; text is nullptr for Sent. caption is nullptr
// where the message has no caption of its own. A failed send has the console's row of the send
// failure table.
using EngineSendMessage = SendFailureMessage;
EngineSendMessage engineSendMessage(EngineSendResult result);
