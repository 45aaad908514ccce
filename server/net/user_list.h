// The main window's users list, kept in step with the slot table.
#pragma once

#include <string>
#include <vector>

#include "shell/slots/slot_table.h"

struct ServerState;

// The rows of the users list, in slot order: "<callsign>    (CONNECT)" or "    (DISCONNECT)".
// Sets listRow of every allocated slot (-1 for those not listed). Runs on the GUI thread.
std::vector<std::string> userListRows(SlotTable& table);

// Rebuilds the users list through the gui port; callable from any thread.
void refreshUserList(ServerState& state);
