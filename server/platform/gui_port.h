// The gui port: what worker threads need from the GUI thread. Every call but wakeForNotices is
// synchronous: it returns after the GUI thread has done it.
#pragma once

#include <cstdint>

#include "dialog/window_handle.h"
#include "dialog/window_messages.h"

class GuiPort {
  public:
    virtual ~GuiPort() = default;

    // Rebuilds the main window's users list from the slot table (userListRows) on the GUI thread;
    // returns once the list shows the new rows.
    virtual void refreshUserList() = 0;

    // Sends WM_COMMAND with kCloseCommandId to the window; returns after the window handled it.
    virtual void closeWindow(WindowHandle window) = 0;

    // Tells an instrument view that its user's snapshot was refreshed (WM_SNAPSHOT_READY); returns
    // after the view has set its controls.
    virtual void snapshotReady(WindowHandle window) = 0;

    // Hands a per-user window a notice in its two halves (WM_SLOT_NOTIFY): an acknowledgement for
    // the engine console or the Transition window, or the failure of a zone upload; returns after
    // it was handled.
    virtual void slotNotify(WindowHandle window, std::uintptr_t wParam, std::intptr_t lParam) = 0;

    // Tells the flight recorder window that slot's recording ended (WM_RECORDING_ENDED); returns
    // after it was handled.
    virtual void recordingEnded(WindowHandle window, int slot) = 0;

    // Shows a modal message box on the GUI thread; returns when the operator dismissed it.
    virtual void messageBox(const char* text, const char* caption, MessageIcon icon) = 0;

    // Asks the GUI thread to run showPendingNotices soon, and returns at once.
    virtual void wakeForNotices() = 0;
};
