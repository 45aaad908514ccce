// Building the users list rows from the slot table.
#include "net/user_list.h"

#include "platform/gui_port.h"
#include "shell/slots/server_state.h"

std::vector<std::string> userListRows(SlotTable& table) {
    std::vector<std::string> rows;
    SpinGuard guard(table.recordLock);
    for (int i = 0; i < table.slotCount; ++i) {
        if (table.slotState[i].load() != kSlotAllocated) continue;
        UserSlot& s = table.slot(i);
        if (s.admitted.load() != kOn) {
            s.listRow.store(-1);
            continue;
        }
        s.listRow.store(static_cast<std::int32_t>(rows.size()));
        rows.push_back(std::string(s.callsign) +
                       (s.connState.load() == kConnected ? "    (CONNECT)" : "    (DISCONNECT)"));
    }
    return rows;
}

ListedUser listedUserAt(SlotTable& table, int row) {
    ListedUser user;
    if (row < 0) return user;
    user.slot = slotForListRow(table, row, &user.serial);
    return user;
}

int rowOfListedUser(SlotTable& table, ListedUser user) {
    if (user.slot < 0) return -1;
    SpinGuard guard(table.recordLock);
    if (!table.isAllocated(user.slot)) return -1;
    const UserSlot& s = table.slot(user.slot);
    return s.serial == user.serial ? s.listRow.load() : -1;
}

void markUserListStale(ServerState& state) {
    state.slots.userListStale.store(kOn);
}

bool refreshStaleUserList(ServerState& state) {
    // Cleared before the rows are built: a change made meanwhile marks the list again and is
    // shown by the next turn's refresh.
    if (state.slots.userListStale.exchange(kOff) == kOff) return false;
    state.gui->refreshUserList();
    return true;
}
