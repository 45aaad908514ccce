// The Win32 gui port: calls from worker threads are sent to a message-only window and so run on
// the GUI thread before they return; calls made on the GUI thread run at once.
#include "base/trace.h"
#include "dialog/win32/dialog_host.h"
#include "intake/notices.h"
#include "net/user_list.h"
#include "shell/slots/server_state.h"
#include "win32/gui_port_win32.h"

namespace {

constexpr char kMessageWindowClass[] = "KestrelSkydeckGuiPort";
constexpr UINT kRefreshUserList = WM_APP + 1;  // no arguments
constexpr UINT kShowMessageBox = WM_APP + 2;   // lParam: the MessageBoxCall
constexpr UINT kShowNotices = WM_APP + 3;      // posted: the sender does not wait

}  // namespace

bool Win32GuiPort::start(HINSTANCE instance) {
    guiThread_ = GetCurrentThreadId();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kMessageWindowClass;
    if (!RegisterClassA(&windowClass)) return false;
    messageWindow_ = CreateWindowExA(0, kMessageWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                     nullptr, instance, nullptr);
    if (messageWindow_ == nullptr) return false;
    SetWindowLongPtrA(messageWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void Win32GuiPort::attachMainWindow(HWND window, HWND userList) {
    mainWindow_ = window;
    userList_ = userList;
}

LRESULT CALLBACK Win32GuiPort::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32GuiPort*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self != nullptr) {
        switch (message) {
            case kRefreshUserList:
                self->refreshHere();
                return 1;
            case kShowMessageBox:
                self->messageBoxHere(*reinterpret_cast<const MessageBoxCall*>(lParam));
                return 1;
            case kShowNotices:
                showPendingNotices(self->state_);
                return 1;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void Win32GuiPort::refreshHere() {
    // The selected user, by the rows the list shows now, before listRow changes with the rebuild.
    ListedUser selected;
    if (userList_ != nullptr) {
        const LRESULT row = SendMessageA(userList_, LB_GETCURSEL, 0, 0);
        selected = listedUserAt(state_.slots, row == LB_ERR ? -1 : static_cast<int>(row));
    }
    // The rows are built here, on the GUI thread, so that listRow changes with the list.
    const std::vector<std::string> rows = userListRows(state_.slots);
    if (userList_ == nullptr) return;
    SendMessageA(userList_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(userList_, LB_RESETCONTENT, 0, 0);
    for (const std::string& row : rows)
        SendMessageA(userList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    // A user still listed stays selected, and in view.
    const int row = rowOfListedUser(state_.slots, selected);
    if (row >= 0) SendMessageA(userList_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(userList_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(userList_, nullptr, TRUE);
}

void Win32GuiPort::messageBoxHere(const MessageBoxCall& call) {
    MessageBoxA(mainWindow_, call.text, call.caption, MB_OK | messageBoxIconFlag(call.icon));
}

void Win32GuiPort::refreshUserList() {
    if (onGuiThread())
        refreshHere();
    else
        SendMessageA(messageWindow_, kRefreshUserList, 0, 0);
}

void Win32GuiPort::closeWindow(WindowHandle window) {
    SendMessageA(toHwnd(window), WM_COMMAND, kCloseCommandId, 0);
}

void Win32GuiPort::snapshotReady(WindowHandle window) {
    if (trace::on()) trace::reached(trace::Stage::PortEntered);
    SendMessageA(toHwnd(window), WM_SNAPSHOT_READY, 0, 0);
}

void Win32GuiPort::slotNotify(WindowHandle window, std::uintptr_t wParam, std::intptr_t lParam) {
    SendMessageA(toHwnd(window), WM_SLOT_NOTIFY, static_cast<WPARAM>(wParam),
                 static_cast<LPARAM>(lParam));
}

void Win32GuiPort::recordingEnded(WindowHandle window, int slot) {
    SendMessageA(toHwnd(window), WM_RECORDING_ENDED, static_cast<WPARAM>(slot), 0);
}

void Win32GuiPort::messageBox(const char* text, const char* caption, MessageIcon icon) {
    const MessageBoxCall call{text, caption, icon};
    if (onGuiThread())
        messageBoxHere(call);
    else
        SendMessageA(messageWindow_, kShowMessageBox, 0, reinterpret_cast<LPARAM>(&call));
}

void Win32GuiPort::wakeForNotices() {
    PostMessageA(messageWindow_, kShowNotices, 0, 0);
}
