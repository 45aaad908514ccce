// The Win32 gui port: worker threads reach the GUI thread through a message-only window.
#pragma once

#include "dialog/win32/windows_headers.h"
#include "platform/gui_port.h"

struct ServerState;

class Win32GuiPort : public GuiPort {
  public:
    explicit Win32GuiPort(ServerState& state) : state_(state) {}

    // Creates the message window; must run on the GUI thread before any other call.
    bool start(HINSTANCE instance);

    // The main window and its users list once they exist (both null again when it is destroyed);
    // the list is refreshed there and message boxes are owned by the window.
    void attachMainWindow(HWND window, HWND userList);

    void refreshUserList() override;
    void closeWindow(WindowHandle window) override;
    void snapshotReady(WindowHandle window) override;
    void slotNotify(WindowHandle window, std::uintptr_t wParam, std::intptr_t lParam) override;
    void recordingEnded(WindowHandle window, int slot) override;
    void messageBox(const char* text, const char* caption, MessageIcon icon) override;
    void wakeForNotices() override;

  private:
    struct MessageBoxCall {
        const char* text;
        const char* caption;
        MessageIcon icon;
    };

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool onGuiThread() const { return GetCurrentThreadId() == guiThread_; }
    void refreshHere();
    void messageBoxHere(const MessageBoxCall& call);

    ServerState& state_;
    DWORD guiThread_ = 0;
    HWND messageWindow_ = nullptr;
    HWND mainWindow_ = nullptr;  // read and written on the GUI thread only
    HWND userList_ = nullptr;
};
