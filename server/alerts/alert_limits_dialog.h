// The "Alert limits" dialog: edits the limits the alerts are judged by, modal over the window that
// opens it (the Board's "Alert limits...").
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

// Opens the dialog modal over `owner` and returns once it is closed. It shows the limits in
// force; OK checks every field (one out of its range is named in a message, caption "Error", and
// the dialog stays), makes the limits the ones the connection thread judges by from its next
// snapshot on and writes them to Alerts.txt in the server's folder (a write that fails says so
// and leaves the file as it was); Cancel changes nothing.
void openAlertLimitsDialog(DialogOwner& owner, ServerState& state);
