// The dialog port: what dialog logic needs from its own window, and the logic interface that the
// generic dialog host drives.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "dialog/window_handle.h"
#include "dialog/window_messages.h"

class DialogLogic;

// One control's text, for DialogPort::setTexts.
struct ControlText {
    int controlId;
    const char* text;
};

// A window that can own modeless dialogs: the main window or a dialog.
class DialogOwner {
  public:
    virtual ~DialogOwner() = default;

    // Creates dialog resourceId modeless, owned by this window, hands it `logic` and shows it; the
    // host owns the logic from here on and deletes it after onDestroy, also when the dialog cannot
    // be created. When `kindHandle` is given it holds the new window from before onInit until
    // after onDestroy. Returns the new window, or 0. openOnce opens a kind at most once through it.
    virtual WindowHandle openDialog(int resourceId, DialogLogic* logic,
                                    std::atomic<WindowHandle>* kindHandle) = 0;

    // Creates dialog resourceId modal over this window, hands it `logic` and returns once the
    // dialog is closed: meanwhile this window takes no input. The host owns the logic and deletes
    // it after onDestroy, also when the dialog cannot be created. False when it could not be.
    virtual bool runModalDialog(int resourceId, DialogLogic* logic) = 0;
};

class DialogPort : public DialogOwner {
  public:
    // The dialog's own window handle (valid from onInit on).
    virtual WindowHandle handle() const = 0;

    // Control texts; getText returns at most 256 characters.
    virtual std::string getText(int controlId) const = 0;
    virtual void setText(int controlId, const std::string& text) = 0;
    // Sets the `count` texts in their order, as setText of each does; the window may paint the
    // controls together once all are set.
    virtual void setTexts(const ControlText* texts, int count) {
        for (int k = 0; k < count; ++k) setText(texts[k].controlId, texts[k].text);
    }

    // Check boxes and radio buttons.
    virtual void setChecked(int controlId, bool checked) = 0;
    virtual bool isChecked(int controlId) const = 0;

    virtual void setEnabled(int controlId, bool enabled) = 0;
    // Edit controls: the operator can read and select the text but not change it.
    virtual void setReadOnly(int controlId, bool readOnly) = 0;

    // List boxes. listSelection returns -1 when no row is selected.
    virtual void listAdd(int controlId, const std::string& text) = 0;
    virtual void listDelete(int controlId, int index) = 0;
    virtual void listReset(int controlId) = 0;
    virtual int listCount(int controlId) const = 0;
    virtual int listSelection(int controlId) const = 0;
    virtual std::string listItemText(int controlId, int index) const = 0;

    // Modal message box owned by this dialog; returns when dismissed. A caption of nullptr leaves
    // the system's own ("Error").
    virtual void messageBox(const char* text, const char* caption, MessageIcon icon) = 0;

    // The common open-file dialog, modal and owned by this dialog: no file-type filter, the flags
    // OFN_FILEMUSTEXIST, OFN_PATHMUSTEXIST and OFN_SHOWHELP, and `path` (`size` characters, its
    // NUL included) as its path buffer: it holds the previous choice when the dialog opens and the
    // operator's choice after "Open"; "Cancel" leaves it as it was. The process's current folder
    // does not change.
    virtual void openFileDialog(char* path, int size) = 0;

    // Destroys this dialog; onDestroy runs before the call returns (for a modal dialog, before
    // its runModalDialog returns).
    virtual void close() = 0;
};

// One per open dialog. The host calls these on the GUI thread; the logic is deleted after
// onDestroy. Every handler returns true when it handled its message.
class DialogLogic {
  public:
    virtual ~DialogLogic() = default;

    // WM_INITDIALOG: fill the controls.
    virtual void onInit(DialogPort& port) { (void)port; }

    // WM_COMMAND from control (or menu item) commandId with its NotifyCode.
    virtual bool onCommand(DialogPort& port, int commandId, int notifyCode) = 0;

    // WM_SLOT_NOTIFY: an acknowledgement from the user this dialog acts on.
    virtual bool onSlotNotify(DialogPort& port, std::uintptr_t wParam, std::intptr_t lParam) {
        (void)port, (void)wParam, (void)lParam;
        return false;
    }
    // WM_SNAPSHOT_READY: this view's snapshot was refreshed; the sender waits meanwhile.
    virtual bool onSnapshotReady(DialogPort& port) {
        (void)port;
        return false;
    }
    // WM_RECORDING_ENDED: slot's recording ended.
    virtual bool onRecordingEnded(DialogPort& port, int slot) {
        (void)port, (void)slot;
        return false;
    }

    // WM_DESTROY. The places registered with registerWindow are cleared right after it.
    virtual void onDestroy() {}

    // Makes `place` hold this dialog's window until the window is destroyed.
    void registerWindow(std::atomic<WindowHandle>& place, WindowHandle window) {
        if (registeredCount_ == kMaxRegistrations) return;
        place.store(window);
        registered_[registeredCount_++] = {&place, window};
    }

    // Called by the host once the window is destroyed: empties every registered place that still
    // holds this window.
    void clearRegistrations() {
        for (int k = 0; k < registeredCount_; ++k) {
            WindowHandle expected = registered_[k].window;
            registered_[k].place->compare_exchange_strong(expected, 0);
        }
        registeredCount_ = 0;
    }

  private:
    static constexpr int kMaxRegistrations = 4;
    struct Registration {
        std::atomic<WindowHandle>* place;
        WindowHandle window;
    };
    Registration registered_[kMaxRegistrations] = {};
    int registeredCount_ = 0;
};

// Opens a dialog kind at most once: while `kindHandle` holds a window, nothing happens and 0 is
// returned; otherwise the new Logic(args...) is opened under `owner` and the host keeps
// `kindHandle` for as long as the window exists. Owner is a DialogOwner, or the RadarOwner of
// platform/radar_port.h or the BoardOwner of platform/board_port.h.
template <typename Logic, typename Owner, typename... Args>
WindowHandle openOnce(Owner& owner, std::atomic<WindowHandle>& kindHandle, int resourceId,
                      Args&&... args) {
    if (kindHandle.load() != 0) return 0;
    return owner.openDialog(resourceId, new Logic(std::forward<Args>(args)...), &kindHandle);
}
