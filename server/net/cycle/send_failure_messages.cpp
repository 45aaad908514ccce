// The table of send failure messages.
#include "net/cycle/send_failure_messages.h"

#include "dialog/dialog_port.h"
#include "platform/gui_port.h"

namespace {

// Shared by the four Busy rows. Nothing has been sent at that point, so the user can simply try
// again.
constexpr const char* kBusyText = "Sending cycle is actually busy wait a moment and retry";
// Transition and ZoneUpload don't use this text; their rows carry their own wording.
constexpr const char* kShortText = "Cannot send all data to User";

// One table entry, keyed by place and result together. Each pair appears once, so row order does
// not affect the lookup.
struct Row {
    SendPlace place;
    SendResult result;
    // Text, caption and icon are stored per row because the same text appears under different
    // captions.
    SendFailureMessage message;
};

// A disconnected user heard nothing, which each place reports as its short send.
constexpr Row kRows[] = {
    {SendPlace::UserManager, SendResult::Busy, {kBusyText, "Error", MessageIcon::Warning}},
    {SendPlace::UserManager,
     SendResult::Disconnected,
     {kShortText, "Errore", MessageIcon::Warning}},
    {SendPlace::UserManager, SendResult::Short, {kShortText, "Errore", MessageIcon::Warning}},

    {SendPlace::FlightRecorder, SendResult::Busy, {kBusyText, "Error", MessageIcon::Warning}},
    {SendPlace::FlightRecorder,
     SendResult::Disconnected,
     {kShortText, "Errore", MessageIcon::Warning}},
    {SendPlace::FlightRecorder, SendResult::Short, {kShortText, "Errore", MessageIcon::Warning}},

    {SendPlace::EngineControls, SendResult::Busy, {kBusyText, "Error", MessageIcon::Warning}},
    {SendPlace::EngineControls,
     SendResult::Disconnected,
     {kShortText, "Error", MessageIcon::Warning}},
    {SendPlace::EngineControls, SendResult::Short, {kShortText, "Error", MessageIcon::Warning}},

    {SendPlace::Transition, SendResult::Busy, {kBusyText, "Error", MessageIcon::Warning}},
    {SendPlace::Transition,
     SendResult::Disconnected,
     {"Error during data transfer", "Error", MessageIcon::Warning}},
    {SendPlace::Transition,
     SendResult::Short,
     {"Error during data transfer", "Error", MessageIcon::Warning}},

    // The upload's cycle is handed over already taken: only its send can fail.
    {SendPlace::ZoneUpload,
     SendResult::Short,
     {"Error during data trasmission", "Error", MessageIcon::Warning}},
};

}  // namespace

// Scans kRows for the exact pair: FlightRecorder with Short passes five rows and returns the
// sixth, kShortText under "Errore". The returned pointers refer to string literals, so they stay
// valid.
SendFailureMessage sendFailureMessage(SendPlace place, SendResult result) {
    for (const Row& row : kRows)
        if (row.place == place && row.result == result) return row.message;
    // Sent has no row for any place, nor has ZoneUpload with Busy or Disconnected. The null text
    // tells callers to show nothing.
    return {nullptr, nullptr, MessageIcon::Warning};
}

// Can be called with any result, success included: Sent finds no row, so no box opens.
void showSendFailure(DialogPort& port, SendPlace place, SendResult result) {
    const SendFailureMessage m = sendFailureMessage(place, result);
    if (m.text != nullptr) port.messageBox(m.text, m.caption, m.icon);
}

// Same lookup and null check for callers that hold a GuiPort instead of a dialog's port.
void showSendFailure(GuiPort& gui, SendPlace place, SendResult result) {
    const SendFailureMessage m = sendFailureMessage(place, result);
    if (m.text != nullptr) gui.messageBox(m.text, m.caption, m.icon);
}
