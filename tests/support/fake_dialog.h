// A dialog port for native tests: control states, message boxes and opened dialogs in memory.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialog/dialog_port.h"

// A dialog opened under a fake owner: its logic (a test may run it in a FakeDialog of its own).
struct FakeOpened {
    int resourceId;
    std::unique_ptr<DialogLogic> logic;
    WindowHandle handle;
    bool modal = false;
};

// What a fake owner's openDialog does: keeps the logic and, like the host, holds the kind's handle
// for the new window, numbered after `base`.
inline WindowHandle fakeOpenDialog(std::vector<FakeOpened>& opened, WindowHandle base,
                                   int resourceId, DialogLogic* logic,
                                   std::atomic<WindowHandle>* kindHandle) {
    const WindowHandle h = base + 1 + opened.size();
    if (kindHandle != nullptr) logic->registerWindow(*kindHandle, h);
    opened.push_back({resourceId, std::unique_ptr<DialogLogic>(logic), h});
    return h;
}

// What a fake owner's runModalDialog does: keeps the logic, marked modal, for the test to run
// (the real call returns only once the dialog is closed).
inline bool fakeRunModalDialog(std::vector<FakeOpened>& opened, WindowHandle base, int resourceId,
                               DialogLogic* logic) {
    const WindowHandle h = base + 1 + opened.size();
    opened.push_back({resourceId, std::unique_ptr<DialogLogic>(logic), h, true});
    return true;
}

// An owner window that is nothing but its dialogs, numbered after `base`.
class FakeOwner : public DialogOwner {
  public:
    explicit FakeOwner(WindowHandle base) : base_(base) {}
    WindowHandle openDialog(int resourceId, DialogLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return fakeOpenDialog(opened, base_, resourceId, logic, kindHandle);
    }
    bool runModalDialog(int resourceId, DialogLogic* logic) override {
        return fakeRunModalDialog(opened, base_, resourceId, logic);
    }
    FakeOpened& back() { return opened.back(); }

    std::vector<FakeOpened> opened;

  private:
    WindowHandle base_;
};

class FakeDialog : public DialogPort {
  public:
    struct Box {
        std::string text, caption;
        MessageIcon icon;
    };

    // Runs the logic's onInit, as the host does when the dialog is created.
    explicit FakeDialog(DialogLogic& logic, WindowHandle handle = 0x1000)
        : logic_(logic), handle_(handle) {
        logic_.onInit(*this);
    }

    // The host's WM_COMMAND, a button's click unless another notification code is given.
    bool command(int id, int notifyCode = kClicked) {
        return logic_.onCommand(*this, id, notifyCode);
    }
    // The host's private messages.
    bool slotNotify(std::uintptr_t wParam, std::intptr_t lParam) {
        return logic_.onSlotNotify(*this, wParam, lParam);
    }
    bool snapshotReady() { return logic_.onSnapshotReady(*this); }
    bool recordingEnded(int slot) { return logic_.onRecordingEnded(*this, slot); }

    WindowHandle handle() const override { return handle_; }
    std::string getText(int id) const override {
        auto it = texts.find(id);
        return it == texts.end() ? "" : it->second.substr(0, 256);
    }
    void setText(int id, const std::string& text) override { texts[id] = text; }
    void setChecked(int id, bool checked) override { checks[id] = checked; }
    bool isChecked(int id) const override {
        auto it = checks.find(id);
        return it != checks.end() && it->second;
    }
    void setEnabled(int id, bool on) override { enabled[id] = on; }
    void setReadOnly(int id, bool on) override { readOnly[id] = on; }
    // Controls start enabled and writable, as in a template without those styles.
    bool isEnabled(int id) const {
        auto it = enabled.find(id);
        return it == enabled.end() || it->second;
    }
    bool isReadOnly(int id) const {
        auto it = readOnly.find(id);
        return it != readOnly.end() && it->second;
    }
    void listAdd(int id, const std::string& text) override { lists[id].push_back(text); }
    void listDelete(int id, int index) override { lists[id].erase(lists[id].begin() + index); }
    void listReset(int id) override { lists[id].clear(); }
    int listCount(int id) const override {
        auto it = lists.find(id);
        return it == lists.end() ? 0 : static_cast<int>(it->second.size());
    }
    int listSelection(int id) const override {
        auto it = selection.find(id);
        return it == selection.end() ? -1 : it->second;
    }
    std::string listItemText(int id, int index) const override { return lists.at(id).at(index); }
    // A box without a caption of its own (nullptr) is recorded with an empty caption.
    void messageBox(const char* text, const char* caption, MessageIcon icon) override {
        boxes.push_back({text, caption != nullptr ? caption : "", icon});
    }
    WindowHandle openDialog(int resourceId, DialogLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return fakeOpenDialog(opened, handle_, resourceId, logic, kindHandle);
    }
    bool runModalDialog(int resourceId, DialogLogic* logic) override {
        return fakeRunModalDialog(opened, handle_, resourceId, logic);
    }
    // The open-file dialog: records the buffer it opened with, then answers as the operator
    // would with "Open" on fileChoice, or with "Cancel" when fileChoiceCancelled (or when the
    // choice does not fit the buffer, where the real dialog fails).
    void openFileDialog(char* path, int size) override {
        fileDialogPaths.emplace_back(path);
        if (fileChoiceCancelled || static_cast<int>(fileChoice.size()) >= size) return;
        fileChoice.copy(path, fileChoice.size());
        path[fileChoice.size()] = '\0';
    }
    // Destroying the window: onDestroy runs before close returns, then the registrations go.
    void close() override {
        if (closed) return;
        closed = true;
        logic_.onDestroy();
        logic_.clearRegistrations();
    }

    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    std::map<int, std::vector<std::string>> lists;
    std::map<int, int> selection;
    std::map<int, bool> enabled, readOnly;
    std::vector<Box> boxes;
    std::vector<FakeOpened> opened;
    std::string fileChoice;
    bool fileChoiceCancelled = false;
    std::vector<std::string> fileDialogPaths;
    bool closed = false;

  private:
    DialogLogic& logic_;
    WindowHandle handle_;
};
