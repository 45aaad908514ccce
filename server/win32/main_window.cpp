// The main window procedure: each message handed to a small handler that calls into the core.
#include "shell/main_window.h"

#include <new>

#include "dialog/win32/dialog_host.h"
#include "res/resource.h"
#include "shell/startup.h"
#include "win32/board_host.h"
#include "win32/graph_host.h"
#include "win32/gui_port_win32.h"
#include "win32/main_window_win32.h"
#include "win32/radar_host.h"

namespace {

// Runs the server's fixed-size main window, from its child controls to the shutdown of the server.
// WM_CREATE allocates a MainWindowData, parks its pointer in the window's user data, builds the
// controls and starts the worker threads; later messages fetch the pointer back through dataOf. A
// WM_COMMAND is passed to the core with a short-lived port, through which the core reads the
// selected row and opens windows. WM_DESTROY undoes the set-up and ends the message loop.
constexpr int kLeft = 20;
constexpr int kTop = 20;
// Outer size, frame and menu bar included, because onSize compares it with GetWindowRect and not
// with the client area.
constexpr int kWidth = 450;
constexpr int kHeight = 530;

// Built on the stack for one command in onCommand, so the core must not keep a reference to it
// after mainWindowCommand returns.
class Win32MainWindowPort : public MainWindowPort {
  public:
    Win32MainWindowPort(HWND window, HWND userList) : window_(window), userList_(userList) {}

    int selectedRow() const override {
        const LRESULT row = SendMessageA(userList_, LB_GETCURSEL, 0, 0);
        return row == LB_ERR ? -1 : static_cast<int>(row);
    }
    WindowHandle openDialog(int resourceId, DialogLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        // The leading :: is needed: inside the class the plain name finds the member overloads and
        // hides the free function.
        return ::openDialog(resourceId, window_, logic, kindHandle);
    }
    bool runModalDialog(int resourceId, DialogLogic* logic) override {
        return ::runModalDialog(resourceId, window_, logic);
    }
    WindowHandle openDialog(int resourceId, RadarLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return openRadarWindow(resourceId, window_, userList_, logic, kindHandle);
    }
    WindowHandle openDialog(int resourceId, BoardLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return openBoardWindow(resourceId, window_, userList_, logic, kindHandle);
    }
    WindowHandle openDialog(int resourceId, GraphLogic* logic,
                            std::atomic<WindowHandle>* kindHandle) override {
        return openGraphWindow(resourceId, window_, userList_, logic, kindHandle);
    }
    void bringToFront(WindowHandle window) override { bringWindowToFront(toHwnd(window)); }
    void quit(int exitCode) override { PostQuitMessage(exitCode); }

  private:
    HWND window_;
    HWND userList_;
};

// Per main window; there is one.
struct MainWindowData {
    MainWindowContext* context;
    HWND userList = nullptr;
    // True while onSize itself is resizing the window.
    bool snapping = false;
};

// Null before onCreate has stored the pointer and again after onDestroy has cleared it.
MainWindowData* dataOf(HWND hwnd) {
    return reinterpret_cast<MainWindowData*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

HWND createChild(HWND parent, DWORD exStyle, const char* windowClass, const char* text, DWORD style,
                 int x, int y, int width, int height, int id) {
    return CreateWindowExA(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, x, y, width,
                           height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

// The order matters: the list must exist before the gui port is told of it, and the port must know
// both handles before the worker threads start, or their first refresh would find no list.
void onCreate(HWND hwnd, const CREATESTRUCTA* create) {
    auto* data = new MainWindowData{static_cast<MainWindowContext*>(create->lpCreateParams)};
    // Stored before SetWindowPos, which sends WM_SIZE before it returns; that message already
    // looks for the data.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    SetWindowPos(hwnd, HWND_NOTOPMOST, kLeft, kTop, kWidth, kHeight, SWP_FRAMECHANGED);

    createChild(hwnd, 0, "BUTTON", "Radar", BS_DEFPUSHBUTTON, 30, 420, 120, 30, IDC_RADAR);
    createChild(hwnd, 0, "BUTTON", "User Manager", BS_DEFPUSHBUTTON, 270, 420, 120, 30,
                IDC_USER_MANAGER);
    // No LBS_STANDARD bits: the rows stay in slot order, unsorted, without a scroll bar.
    data->userList =
        createChild(hwnd, WS_EX_CLIENTEDGE, "LISTBOX", "User", 0, 60, 100, 320, 300, 0);
    createChild(hwnd, 0, "STATIC", "User Connected", 0, 60, 80, 150, 15, 0);

    data->context->gui.attachMainWindow(hwnd, data->userList);
    startWorkerThreads(data->context->state);
}

// The window keeps its place and size: any size change puts it back. A minimized window is left
// alone so that it can be restored.
void onSize(HWND hwnd, MainWindowData* data, WPARAM kind) {
    if (data->snapping || kind == SIZE_MINIMIZED) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    // Dragged to 600 by 530, the window goes back to 450 by 530 at 20, 20. A plain move sends no
    // WM_SIZE through here, so the window stays where it was moved.
    if (r.right - r.left == kWidth && r.bottom - r.top == kHeight) return;
    // SetWindowPos sends WM_SIZE back into this function before it returns; the flag ends that
    // nested call at once, even if the system grants another size.
    data->snapping = true;
    SetWindowPos(hwnd, nullptr, kLeft, kTop, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    data->snapping = false;
}

void drawBitmap(HDC target, HDC memory, HBITMAP bitmap, int x, int y, int width, int height) {
    // A logo that failed to load is left out and the rest is still painted.
    if (bitmap == nullptr) return;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(target, x, y, width, height, memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before the next one is drawn and before the DC is
    // deleted.
    SelectObject(memory, previous);
}

void onPaint(HWND hwnd, MainWindowData* data) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    HDC memory = CreateCompatibleDC(dc);
    drawBitmap(dc, memory, data->context->makerLogo, 30, 15, 44, 37);
    drawBitmap(dc, memory, data->context->partnerLogo, 300, 15, 91, 27);
    DeleteDC(memory);
    EndPaint(hwnd, &paint);
}

void onCommand(HWND hwnd, MainWindowData* data, WPARAM wParam) {
    Win32MainWindowPort port(hwnd, data->userList);
    // An operator command that runs out of memory fails with a message; the server runs on.
    try {
        // The low word is the control or menu id. The notification code in the high word is
        // dropped, so a button and a menu item with the same id act alike.
        mainWindowCommand(data->context->state, port, LOWORD(wParam));
    } catch (const std::bad_alloc&) {
        showOutOfMemory(hwnd);
    }
}

void onDestroy(HWND hwnd, MainWindowData* data) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND)));
    // Detached before the server stops, so that a refresh or message box arriving from now on does
    // not use the dying window.
    data->context->gui.attachMainWindow(nullptr, nullptr);
    stopServer(data->context->state);
    // Cleared before the delete: WM_NCDESTROY still follows and must find null, which sends it to
    // DefWindowProcA.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    delete data;
    PostQuitMessage(0);
}

}  // namespace

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        onCreate(hwnd, reinterpret_cast<const CREATESTRUCTA*>(lParam));
        return 1;
    }
    MainWindowData* data = dataOf(hwnd);
    // Messages such as WM_NCCREATE arrive before WM_CREATE, when there is no data yet.
    if (data == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_SIZE:
            onSize(hwnd, data, wParam);
            return 1;
        case WM_PAINT:
            onPaint(hwnd, data);
            return 1;
        case WM_COMMAND:
            onCommand(hwnd, data, wParam);
            return 1;
        case WM_DESTROY:
            onDestroy(hwnd, data);
            return 1;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}
