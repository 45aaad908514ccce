// The operator's message for each place that sends and each way its sending cycle failed.
#pragma once

#include "dialog/window_messages.h"
#include "net/cycle/send_cycle.h"

class DialogPort;
class GuiPort;

// Where a send was made; each place has its own texts and captions.
enum class SendPlace {
    UserManager,     // Go out's "quit"
    FlightRecorder,  // Register's "regs" and request, Stop register's "rego"
    EngineControls,  // an engine order
    Transition,      // "loat", "actt", "rest" and "deat"
    ZoneUpload,      // the zone file and its action lists, on the upload thread
};

struct SendFailureMessage {
    const char* text;     // nullptr: nothing to tell (Sent)
    const char* caption;  // nullptr where the message has no caption of its own
    MessageIcon icon;
};

// The message for `result` at `place`; text nullptr for Sent.
SendFailureMessage sendFailureMessage(SendPlace place, SendResult result);

// Shows that message in a box of the dialog, or of the GUI thread through the gui port; nothing
// for Sent.
void showSendFailure(DialogPort& port, SendPlace place, SendResult result);
void showSendFailure(GuiPort& gui, SendPlace place, SendResult result);
