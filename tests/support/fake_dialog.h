// A dialog port for native tests: control states, message boxes and opened dialogs in memory.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_port.h"

class FakeDialog : public DialogPort {
  public:
    struct Box {
        std::string text, caption;
        MessageIcon icon;
    };
    struct Opened {
        int resourceId;
        std::unique_ptr<DialogLogic> logic;
        WindowHandle handle;
    };

    // Runs the logic's onInit, as the host does when the dialog is created.
    explicit FakeDialog(DialogLogic& logic, WindowHandle handle = 0x1000)
        : logic_(logic), handle_(handle) {
        logic_.onInit(*this);
    }

    // The host's WM_COMMAND.
    bool command(int id) { return logic_.onCommand(*this, id); }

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
    void setEnabled(int id, bool enabled) override { enabled_[id] = enabled; }
    void setReadOnly(int id, bool readOnly) override { readOnly_[id] = readOnly; }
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
    void messageBox(const char* text, const char* caption, MessageIcon icon) override {
        boxes.push_back({text, caption, icon});
    }
    WindowHandle openDialog(int resourceId, DialogLogic* logic) override {
        const WindowHandle h = handle_ + 1 + opened.size();
        opened.push_back({resourceId, std::unique_ptr<DialogLogic>(logic), h});
        return h;
    }
    // Destroying the window: onDestroy runs before close returns.
    void close() override {
        if (closed) return;
        closed = true;
        logic_.onDestroy();
    }

    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    std::map<int, std::vector<std::string>> lists;
    std::map<int, int> selection;
    std::vector<Box> boxes;
    std::vector<Opened> opened;
    bool closed = false;

  private:
    DialogLogic& logic_;
    WindowHandle handle_;
    std::map<int, bool> enabled_, readOnly_;
};
