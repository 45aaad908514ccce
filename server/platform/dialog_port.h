// The dialog port: what dialog logic needs from its own window, and the logic interface that the
// generic dialog host drives.
#pragma once

#include <string>

#include "platform/gui_port.h"
#include "platform/window_handle.h"

class DialogLogic;

class DialogPort {
  public:
    virtual ~DialogPort() = default;

    // The dialog's own window handle (valid from onInit on).
    virtual WindowHandle handle() const = 0;

    // Control texts; getText returns at most 256 characters.
    virtual std::string getText(int controlId) const = 0;
    virtual void setText(int controlId, const std::string& text) = 0;

    // Check boxes and radio buttons.
    virtual void setChecked(int controlId, bool checked) = 0;
    virtual bool isChecked(int controlId) const = 0;

    virtual void setEnabled(int controlId, bool enabled) = 0;
    virtual void setReadOnly(int controlId, bool readOnly) = 0;

    // List boxes. listSelection returns -1 when no row is selected.
    virtual void listAdd(int controlId, const std::string& text) = 0;
    virtual void listDelete(int controlId, int index) = 0;
    virtual void listReset(int controlId) = 0;
    virtual int listCount(int controlId) const = 0;
    virtual int listSelection(int controlId) const = 0;
    virtual std::string listItemText(int controlId, int index) const = 0;

    // Modal message box owned by this dialog; returns when dismissed.
    virtual void messageBox(const char* text, const char* caption, MessageIcon icon) = 0;

    // Creates dialog resourceId modeless, owned by this dialog, shows it and hands it `logic`
    // (the host owns and deletes it). Returns the new window, or 0 when it could not be created.
    virtual WindowHandle openDialog(int resourceId, DialogLogic* logic) = 0;

    // Destroys this dialog; onDestroy runs before the call returns.
    virtual void close() = 0;
};

// One per open dialog. The host calls these on the GUI thread; the logic is deleted after
// onDestroy.
class DialogLogic {
  public:
    virtual ~DialogLogic() = default;

    // WM_INITDIALOG: fill the controls.
    virtual void onInit(DialogPort& port) { (void)port; }

    // WM_COMMAND; returns true when the command was handled.
    virtual bool onCommand(DialogPort& port, int commandId) = 0;

    // One of the private messages (WM_SLOT_NOTIFY, ...); returns true when handled.
    virtual bool onPrivate(DialogPort& port, unsigned message, std::uintptr_t wParam,
                           std::intptr_t lParam) {
        (void)port, (void)message, (void)wParam, (void)lParam;
        return false;
    }

    // WM_DESTROY: clear the handles and table entries that point at this window.
    virtual void onDestroy() {}
};
