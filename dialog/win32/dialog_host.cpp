// The generic dialog host: one dialog procedure that routes messages to the dialog's logic, and
// the Win32 dialog port that the logic works through. A library of its own, for every program.
#include "dialog/win32/dialog_host.h"

#include <new>

#include "dialog/win32/dialog_port_win32.h"

namespace {

// What the host keeps per open dialog. A handler may destroy its own dialog (close, or a close
// command sent to it), so the record is deleted only once no handler of it is running.
struct DialogRecord {
    DialogRecord(HWND hwnd, DialogLogic* l, bool modal) : logic(l), port(hwnd, modal) {}
    ~DialogRecord() { delete logic; }

    DialogLogic* logic;
    Win32DialogPort port;
    int running = 0;
    bool destroyed = false;
};

DialogRecord* recordOf(HWND hwnd) {
    return reinterpret_cast<DialogRecord*>(GetWindowLongPtrA(hwnd, DWLP_USER));
}

void endHandler(DialogRecord* record) {
    if (--record->running == 0 && record->destroyed) delete record;
}

// The creation parameter: the logic, its kind's handle, whether the dialog is modal, and whether
// WM_INITDIALOG took the logic over.
struct PendingLogic {
    DialogLogic* logic;
    std::atomic<WindowHandle>* kindHandle;
    bool modal;
    bool taken;
};

INT_PTR onInitDialog(HWND hwnd, LPARAM lParam) {
    auto* pending = reinterpret_cast<PendingLogic*>(lParam);
    pending->taken = true;
    auto* record = new DialogRecord(hwnd, pending->logic, pending->modal);
    SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    if (pending->kindHandle != nullptr)
        record->logic->registerWindow(*pending->kindHandle, toHandle(hwnd));
    ++record->running;
    // No exception may leave through CreateDialogParam's frames: a dialog that cannot be built
    // for want of memory says so and goes.
    try {
        record->logic->onInit(record->port);
    } catch (const std::bad_alloc&) {
        showOutOfMemory(hwnd);
        record->port.close();
    }
    endHandler(record);
    return TRUE;
}

INT_PTR onDestroy(HWND hwnd, DialogRecord* record) {
    SetWindowLongPtrA(hwnd, DWLP_USER, 0);
    record->destroyed = true;
    ++record->running;
    record->logic->onDestroy();
    record->logic->clearRegistrations();
    endHandler(record);
    return FALSE;
}

// Runs one handler of the record's logic; the record outlives the handler. An operator action
// that runs out of memory fails with a message instead of ending the server.
template <typename Handler>
INT_PTR run(HWND hwnd, DialogRecord* record, Handler handler) {
    ++record->running;
    bool handled = true;
    try {
        handled = handler(*record->logic, record->port);
    } catch (const std::bad_alloc&) {
        showOutOfMemory(hwnd);
    }
    endHandler(record);
    return handled;
}

INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) return onInitDialog(hwnd, lParam);
    // A static control asks its dialog for its colours each time it paints, as it does at once
    // whenever its text is set. Wine's default dialog procedure first looks for the dialog's
    // theme, a wineserver round trip per paint; none of these dialogs has one (no common
    // controls 6 manifest), so the answer is the default window procedure's, as it is then.
    if (message == WM_CTLCOLORSTATIC) return DefWindowProcA(hwnd, message, wParam, lParam);
    DialogRecord* record = recordOf(hwnd);
    if (record == nullptr) return FALSE;  // before WM_INITDIALOG or after WM_DESTROY
    switch (message) {
        case WM_COMMAND:
            return run(hwnd, record, [&](DialogLogic& logic, DialogPort& port) {
                return logic.onCommand(port, LOWORD(wParam), HIWORD(wParam));
            });
        case WM_SLOT_NOTIFY:
            return run(hwnd, record, [&](DialogLogic& logic, DialogPort& port) {
                return logic.onSlotNotify(port, static_cast<std::uintptr_t>(wParam),
                                          static_cast<std::intptr_t>(lParam));
            });
        case WM_RECORDING_ENDED:
            return run(hwnd, record, [&](DialogLogic& logic, DialogPort& port) {
                return logic.onRecordingEnded(port, static_cast<int>(wParam));
            });
        case WM_SNAPSHOT_READY:
            return run(hwnd, record, [&](DialogLogic& logic, DialogPort& port) {
                return logic.onSnapshotReady(port);
            });
        case WM_DESTROY:
            return onDestroy(hwnd, record);
        default:
            return FALSE;
    }
}

}  // namespace

void showOutOfMemory(HWND owner) {
    MessageBoxA(owner, kOutOfMemoryText, "Error", MB_OK | MB_ICONERROR);
}

UINT messageBoxIconFlag(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return MB_ICONERROR;
        case MessageIcon::Warning:
            return MB_ICONWARNING;
        case MessageIcon::Information:
            return MB_ICONINFORMATION;
    }
    return 0;
}

static_assert(kClicked == BN_CLICKED && kSelectionChanged == LBN_SELCHANGE);

WindowHandle openDialog(int resourceId, HWND owner, DialogLogic* logic,
                        std::atomic<WindowHandle>* kindHandle) {
    PendingLogic pending{logic, kindHandle, false, false};
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId), owner,
                                     dialogProc, reinterpret_cast<LPARAM>(&pending));
    if (!pending.taken) delete logic;  // the template could not be created
    // A dialog whose logic closed it while it was being created is gone already.
    if (dialog == nullptr || !IsWindow(dialog)) return 0;
    ShowWindow(dialog, SW_SHOW);
    return toHandle(dialog);
}

bool runModalDialog(int resourceId, HWND owner, DialogLogic* logic) {
    PendingLogic pending{logic, nullptr, true, false};
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId),
                                           owner, dialogProc, reinterpret_cast<LPARAM>(&pending));
    if (!pending.taken) delete logic;  // the template could not be created
    return pending.taken && result != -1;
}

void bringWindowToFront(HWND window) {
    if (window == nullptr) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    BringWindowToTop(window);
}
