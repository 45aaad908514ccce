// What a Win32 window host keeps per window of its kind (the logic, its port, the kind's handle)
// and the steps of the window's life every such host takes alike: the creation, a handler's run
// and the destruction.
#pragma once

#include <atomic>

#include "dialog/win32/dialog_host.h"

// The creation parameter: the logic, its kind's handle, the owner, the users list, and whether
// WM_INITDIALOG took them over.
template <typename Logic>
struct PendingWindow {
    Logic* logic;
    std::atomic<WindowHandle>* kindHandle;
    HWND owner;
    HWND usersList;
    bool taken;
};

// A handler may destroy its own window (the close box, Escape), so the record is deleted only once
// no handler of it is running. A host adds its own fields in a record derived from this one.
template <typename Logic, typename Port>
struct WindowRecord {
    template <typename... PortArgs>
    explicit WindowRecord(const PendingWindow<Logic>& pending, PortArgs... portArgs)
        : logic(pending.logic), port(portArgs...), kindHandle(pending.kindHandle) {}
    ~WindowRecord() { delete logic; }
    WindowRecord(const WindowRecord&) = delete;
    WindowRecord& operator=(const WindowRecord&) = delete;

    Logic* logic;
    Port port;
    std::atomic<WindowHandle>* kindHandle;
    int running = 0;
    bool destroyed = false;
};

// At WM_INITDIALOG: the creation parameter, marked as taken over.
template <typename Logic>
const PendingWindow<Logic>& takePending(LPARAM lParam) {
    auto* pending = reinterpret_cast<PendingWindow<Logic>*>(lParam);
    pending->taken = true;
    return *pending;
}

// Ties a new record to its window and makes the window its kind's.
template <typename Record>
Record* attachRecord(HWND hwnd, Record* record) {
    SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    if (record->kindHandle != nullptr) record->kindHandle->store(toHandle(hwnd));
    return record;
}

// The window's record, or null before WM_INITDIALOG and after WM_DESTROY.
template <typename Record>
Record* recordOf(HWND hwnd) {
    return reinterpret_cast<Record*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

template <typename Record>
void endHandler(Record* record) {
    if (--record->running == 0 && record->destroyed) delete record;
}

// Runs one handler with the record's logic and port.
template <typename Record, typename Handler>
void run(Record* record, Handler handler) {
    ++record->running;
    handler(*record->logic, record->port);
    endHandler(record);
}

// At WM_DESTROY: stops the timer, unties the record, tells the logic and gives up the kind's
// handle, unless another window of the kind has it already.
template <typename Record>
INT_PTR destroyRecord(HWND hwnd, Record* record, UINT_PTR timer) {
    KillTimer(hwnd, timer);
    SetWindowLongPtrA(hwnd, DWLP_USER, 0);
    record->destroyed = true;
    ++record->running;
    record->logic->onDestroy();
    if (record->kindHandle != nullptr) {
        WindowHandle expected = toHandle(hwnd);
        record->kindHandle->compare_exchange_strong(expected, 0);
    }
    endHandler(record);
    return FALSE;
}

// Makes the modeless window of the template and shows it; the window's procedure takes the
// pending record over at WM_INITDIALOG. The handle of the window, or 0 if it could not be made.
template <typename Logic>
WindowHandle openRecordWindow(int resourceId, DLGPROC proc, PendingWindow<Logic> pending) {
    HWND window = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId),
                                     pending.owner, proc, reinterpret_cast<LPARAM>(&pending));
    if (!pending.taken) delete pending.logic;  // the template could not be created
    if (window == nullptr || !IsWindow(window)) return 0;
    ShowWindow(window, SW_SHOW);
    return toHandle(window);
}
