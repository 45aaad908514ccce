// The slot table: creating, finding and releasing user slots.
#include "shell/slots/slot_table.h"

#include <cstring>
#include <new>

#include "dialog/dialog_port.h"
#include "platform/gui_port.h"
#include "platform/threads.h"

// Hands out user records by slot number, finds them again by call-sign, resume key or list row,
// and takes them back. The state byte tells whether a slot's pointer may be followed: allocateSlot
// fills the record before setting it, and releaseSlot takes the slot out of the table before
// freeing the record. An operator's Delete goes through beginDelete first, then releaseSlot.
SlotTable::~SlotTable() {
    for (int i = 0; i < slotCount; ++i) {
        if (slotState[i].load() == kSlotAllocated) delete slots[i];
    }
    delete[] slots;
    delete[] slotState;
}

bool SlotTable::create(std::int32_t count) {
    if (count < 0) count = 0;
    // Both arrays are sized by `count`; a count whose arrays cannot be addressed fails like an
    // allocation that the system refuses.
    if (static_cast<std::uint64_t>(count) * sizeof(UserSlot*) > SIZE_MAX / 2) return false;
    // The trailing parentheses null every pointer. A count of 0 still yields two non-null arrays,
    // so it succeeds with an empty table.
    auto* newSlots = new (std::nothrow) UserSlot*[static_cast<std::size_t>(count)]();
    auto* newState = new (std::nothrow) std::atomic<std::uint8_t>[static_cast<std::size_t>(count)];
    if (newSlots == nullptr || newState == nullptr) {
        // Either array may be the one that failed; delete[] on null does nothing. The members are
        // assigned only once both exist.
        delete[] newSlots;
        delete[] newState;
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) newState[i].store(0);
    slots = newSlots;
    slotState = newState;
    slotCount = count;
    return true;
}

// Reserves nothing: the slot stays free until allocateSlot marks it.
int findFreeSlot(const SlotTable& table) {
    for (int i = 0; i < table.slotCount; ++i) {
        if (table.slotState[i].load() == kSlotFree) return i;
    }
    return -1;
}

bool allocateSlot(SlotTable& table, int i, SocketHandle socket) {
    auto* record = new (std::nothrow) UserSlot;
    if (record == nullptr) return false;
    record->socket.store(socket);
    // Counting starts at 1, because registerSlotWindow reads a serial of 0 as "do not check".
    record->serial = ++table.lastSerial;
    record->index = i;
    table.slots[i] = record;
    table.slotState[i].store(kSlotAllocated);
    return true;
}

namespace {

// The state is tested first, since a free slot's pointer is null.
bool isAdmitted(const SlotTable& table, int i) {
    return table.slotState[i].load() == kSlotAllocated && table.slots[i]->admitted.load() == kOn;
}

}  // namespace

bool callsignInUse(const SlotTable& table, const char* callsign) {
    for (int i = 0; i < table.slotCount; ++i) {
        if (isAdmitted(table, i) && std::strcmp(table.slots[i]->callsign, callsign) == 0)
            return true;
    }
    return false;
}

int findResumeSlot(const SlotTable& table, std::int32_t key0, std::int32_t key1,
                   const char* callsign) {
    for (int i = 0; i < table.slotCount; ++i) {
        if (!isAdmitted(table, i) || std::strcmp(table.slots[i]->callsign, callsign) != 0) continue;
        const UserSlot& s = *table.slots[i];
        // The first call-sign match decides: with a stored key of 7, 9, a request with 7, 8 gets
        // -1 and no later slot is tried.
        return s.resumeKey[0] == key0 && s.resumeKey[1] == key1 ? i : -1;
    }
    return -1;
}

int slotForListRow(SlotTable& table, int row, std::uint32_t* serial) {
    SpinGuard guard(table.recordLock);
    for (int i = 0; i < table.slotCount; ++i) {
        if (table.slotState[i].load() == kSlotAllocated && table.slots[i]->listRow.load() == row) {
            // Copied under the same lock as the match, so index and serial describe one record.
            // When no row matches, the caller's variable is left untouched.
            if (serial != nullptr) *serial = table.slots[i]->serial;
            return i;
        }
    }
    return -1;
}

bool registerSlotWindow(SlotTable& table, int i, std::uint32_t serial, WindowEntry entry,
                        DialogLogic& logic, WindowHandle window) {
    SpinGuard guard(table.recordLock);
    if (!table.isAllocated(i)) return false;
    UserSlot& s = table.slot(i);
    if (s.releasing.load() != kOff || (serial != 0 && s.serial != serial)) return false;
    logic.registerWindow(s.windows[entry], window);
    return true;
}

void closeSlotWindows(SlotTable& table, GuiPort& gui, int i, int first, int last) {
    UserSlot& s = table.slot(i);
    const int step = first <= last ? 1 : -1;
    // Both ends are included, so the end test follows the body: 63 to 0 steps down through 64
    // entries, and equal ends visit one.
    for (int e = first;; e += step) {
        const WindowHandle w = s.windows[e].load();
        if (w != 0) gui.closeWindow(w);
        if (e == last) break;
    }
}

int goOutFind(const SlotTable& table, SocketHandle s) {
    // Empty entries hold kNoSocket, so searching for it would report the first empty entry as a
    // match.
    if (s == kNoSocket) return -1;
    for (int k = 0; k < kGoOutEntries; ++k) {
        if (table.goOutList[k].load() == s) return k;
    }
    return -1;
}

int goOutAdd(SlotTable& table, SocketHandle s) {
    for (int k = 0; k < kGoOutEntries; ++k) {
        // Set afresh on each pass, because a failed exchange overwrites it with the socket found
        // there.
        SocketHandle empty = kNoSocket;
        if (table.goOutList[k].compare_exchange_strong(empty, s)) return k;
    }
    return -1;
}

void goOutRemove(SlotTable& table, SocketHandle s) {
    const int k = goOutFind(table, s);
    if (k >= 0) table.goOutList[k].store(kNoSocket);
}

bool beginDelete(SlotTable& table, int i) {
    SpinGuard guard(table.recordLock);
    UserSlot& s = table.slot(i);
    // Tested under the same lock that clears admitted, so a refusal changes nothing and a locked
    // scan cannot fall between the two.
    if (s.connState.load() != kDisconnected) return false;
    s.admitted.store(kOff);
    return true;
}

// The exchange returns the old value, and kOff means this caller now holds the cycle. A thread
// that already holds it would wait here forever.
void waitForSendCycle(UserSlot& slot) {
    while (slot.sendBusy.exchange(kOn) != kOff) threads::sleepMs(1);
}

void endSendCycle(UserSlot& slot) {
    slot.sendBusy.store(kOff);
}

void releaseSlot(SlotTable& table, GuiPort& gui, int i, ReleaseWay way) {
    UserSlot& s = table.slot(i);
    {
        SpinGuard guard(table.recordLock);
        // Raised before the windows are closed, so no window can register behind the closing pass.
        s.releasing.store(kOn);
    }
    if (way != ReleaseWay::Refused) {
        s.flightLogFile.close();
        s.flightTimeIndex.close();
        s.transitionLogFile.close();
        s.transitionTimeIndex.close();
    }
    if (way == ReleaseWay::Quit) sock::close(s.socket.load());
    goOutRemove(table, s.socket.load());
    switch (way) {
        case ReleaseWay::AfterGoOut:
            // Entries 32 to 63 go first, then 0 to 31; the other ways run straight from 63 down to
            // 0.
            closeSlotWindows(table, gui, i, kFirstLastingEntry, kLastLastingEntry);
            closeSlotWindows(table, gui, i, kFirstWindowEntry, kLastLiveEntry);
            break;
        case ReleaseWay::Delete:
        case ReleaseWay::Quit:
            closeSlotWindows(table, gui, i, kLastWindowEntry, kFirstWindowEntry);
            break;
        case ReleaseWay::Refused:
            break;
    }
    // Take the slot's sending cycle so that no other thread is still sending on the record.
    waitForSendCycle(s);
    {
        SpinGuard guard(table.recordLock);
        table.slotState[i].store(kSlotFree);
        table.slots[i] = nullptr;
    }
    // Freed after the lock is dropped, as the destructors may take long. The cycle taken above is
    // never given back; it goes with the record.
    delete &s;
    if (way == ReleaseWay::Delete)
        gui.refreshUserList();
    else if (way != ReleaseWay::Refused)
        table.userListStale.store(kOn);
}
