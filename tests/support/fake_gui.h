// A gui port for native tests: "GUI thread" work runs under one lock and is recorded. Work that a
// test does as the GUI thread runs under the same lock (onGuiThread), so a worker thread's close
// command waits for it, as a SendMessage to a busy GUI thread would.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "net/user_list.h"
#include "platform/gui_port.h"
#include "shell/slots/server_state.h"

class FakeGui : public GuiPort {
  public:
    struct Box {
        std::string text, caption;
        MessageIcon icon;
    };

    explicit FakeGui(ServerState& state) : state_(state) {}

    void refreshUserList() override {
        std::lock_guard<std::mutex> lock(mutex_);
        rows_ = userListRows(state_.slots);
        ++refreshes_;
    }

    // A registered window runs its close handler (which should clear its table entry); every
    // close command is recorded, also those to unknown windows.
    void closeWindow(WindowHandle window) override {
        std::lock_guard<std::recursive_mutex> gui(guiThread_);
        std::function<void()> onClose;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_.push_back(window);
            auto it = windows_.find(window);
            if (it != windows_.end()) {
                onClose = it->second;
                windows_.erase(it);
            }
        }
        if (onClose) onClose();
    }

    // The three private messages are recorded as the window message each one stands for.
    void snapshotReady(WindowHandle window) override {
        recordPrivate(window, WM_SNAPSHOT_READY, 0, 0);
    }
    void slotNotify(WindowHandle window, std::uintptr_t wParam, std::intptr_t lParam) override {
        recordPrivate(window, WM_SLOT_NOTIFY, wParam, lParam);
    }
    void recordingEnded(WindowHandle window, int slot) override {
        recordPrivate(window, WM_RECORDING_ENDED, static_cast<std::uintptr_t>(slot), 0);
    }

    void messageBox(const char* text, const char* caption, MessageIcon icon) override {
        std::lock_guard<std::mutex> lock(mutex_);
        boxes_.push_back({text, caption, icon});
    }

    void wakeForNotices() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++wakes_;
    }

    // Test side.
    template <typename Work>
    void onGuiThread(Work work) {
        std::lock_guard<std::recursive_mutex> gui(guiThread_);
        work();
    }
    int wakes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return wakes_;
    }
    std::vector<std::tuple<WindowHandle, unsigned, std::uintptr_t, std::intptr_t>> privates() {
        std::lock_guard<std::mutex> lock(mutex_);
        return privates_;
    }
    void addWindow(WindowHandle window, std::function<void()> onClose) {
        std::lock_guard<std::mutex> lock(mutex_);
        windows_[window] = std::move(onClose);
    }
    std::vector<std::string> rows() {
        std::lock_guard<std::mutex> lock(mutex_);
        return rows_;
    }
    int refreshes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return refreshes_;
    }
    std::vector<WindowHandle> closed() {
        std::lock_guard<std::mutex> lock(mutex_);
        return closed_;
    }
    std::vector<Box> boxes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return boxes_;
    }

  private:
    void recordPrivate(WindowHandle window, unsigned message, std::uintptr_t wParam,
                       std::intptr_t lParam) {
        std::lock_guard<std::mutex> lock(mutex_);
        privates_.emplace_back(window, message, wParam, lParam);
    }

    ServerState& state_;
    std::recursive_mutex guiThread_;
    std::mutex mutex_;
    std::vector<std::string> rows_;
    int refreshes_ = 0;
    std::map<WindowHandle, std::function<void()>> windows_;
    std::vector<WindowHandle> closed_;
    std::vector<Box> boxes_;
    int wakes_ = 0;
    std::vector<std::tuple<WindowHandle, unsigned, std::uintptr_t, std::intptr_t>> privates_;
};
