// The main window's users list, kept in step with the slot table.
#pragma once

#include <string>
#include <vector>

#include "shell/slots/slot_table.h"

struct ServerState;

// The rows of the users list, in slot order: "<callsign>    (CONNECT)" or "    (DISCONNECT)".
// Sets listRow of every allocated slot (-1 for those not listed). Runs on the GUI thread.
std::vector<std::string> userListRows(SlotTable& table);

// The user a row of the list shows, so that a rebuild of the list can select that user again:
// taken before the rows are built anew, looked up after. Slot -1 for no user.
struct ListedUser {
    int slot = -1;
    std::uint32_t serial = 0;
};
ListedUser listedUserAt(SlotTable& table, int row);
// The user's row in the rebuilt list, or -1 when it is no longer listed.
int rowOfListedUser(SlotTable& table, ListedUser user);

// The GUI thread rebuilds the users list at once, through GuiPort::refreshUserList. The
// connection thread's way: a change to what the list shows marks it stale, and one refresh
// at the end of the turn shows every change of the turn (a burst of 63 admissions costs one
// rebuild of the list, not 63).
void markUserListStale(ServerState& state);

// Refreshes the users list when it was marked stale since the last refresh; false when it was
// not. Called by the connection thread once at the end of each turn, holding nothing that the
// GUI thread waits for.
bool refreshStaleUserList(ServerState& state);
