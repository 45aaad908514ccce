// The one generic dialog host: every dialog is a resource template plus a DialogLogic object.
#pragma once

#include "dialog/dialog_port.h"
#include "dialog/win32/windows_headers.h"

// Creates dialog resourceId modeless, owned by `owner`, hands it `logic` and shows it. The host
// owns the logic from here on and deletes it after its onDestroy, also when the dialog cannot be
// created. `kindHandle`, when given, holds the window from before onInit until after onDestroy.
// Returns the dialog's window, or 0.
WindowHandle openDialog(int resourceId, HWND owner, DialogLogic* logic,
                        std::atomic<WindowHandle>* kindHandle);

// The same, modal over `owner`: returns once the dialog is closed. False when it could not be
// created.
bool runModalDialog(int resourceId, HWND owner, DialogLogic* logic);

// Brings a window to the front, restored first when it is minimised; nothing for a null window.
void bringWindowToFront(HWND window);

// Shown when an operator action fails for want of memory; the server runs on.
constexpr const char* kOutOfMemoryText = "Not enough memory to carry out this command";
void showOutOfMemory(HWND owner);

// MB_ICON... flag for a message box icon.
UINT messageBoxIconFlag(MessageIcon icon);

inline HWND toHwnd(WindowHandle handle) {
    return reinterpret_cast<HWND>(handle);
}
inline WindowHandle toHandle(HWND hwnd) {
    return reinterpret_cast<WindowHandle>(hwnd);
}
