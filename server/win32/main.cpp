// WinMain of KES-Server: the start-up steps in their order, then the GUI message loop.
#include "dialog/win32/windows_headers.h"
// commctrl.h needs the types of windows.h first.
#include <commctrl.h>

#include <atomic>
#include <cstdlib>

#include "base/trace.h"
#include "dialog/win32/dialog_host.h"
#include "lessons/lesson_examples.h"
#include "net/networking.h"
#include "recorder/presets.h"
#include "res/resource.h"
#include "shell/alerts_start.h"
#include "shell/startup.h"
#include "win32/gui_port_win32.h"
#include "win32/main_window_win32.h"

namespace {

bool registerMainWindowClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_KES));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDR_MENU1);
    windowClass.lpszClassName = kMainWindowClass;
    return RegisterClassA(&windowClass) != 0;
}

// Hands msg to the dialog's keyboard navigation when the dialog is open and msg is for it.
bool isDialogMessageFor(const std::atomic<WindowHandle>& dialog, MSG* msg) {
    HWND window = toHwnd(dialog.load());
    return window != nullptr && IsDialogMessageA(window, msg);
}

// Runs until the quit message; the open User Manager, Radio and Electrics views, the Radar and the
// Board, in that order, get their dialog messages first.
int runMessageLoop(ServerState& state) {
    const DialogHandles& d = state.dialogs;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (isDialogMessageFor(d.userManager, &msg) || isDialogMessageFor(d.radioView, &msg) ||
            isDialogMessageFor(d.electricsView, &msg) || isDialogMessageFor(d.radar, &msg) ||
            isDialogMessageFor(d.board, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    // The state and the port are never freed: the worker threads may still use them while the
    // process ends, and nothing waits for those threads.
    ServerState& state = *new ServerState;
    auto& gui = *new Win32GuiPort(state);
    gui.start(instance);  // start-up message boxes need no window of their own
    state.gui = &gui;
    state.port = portFromEnvironment(std::getenv("KES_PORT"));
    trace::startFromEnvironment();

    resolveServerDir(state);  // before anything names a file
    if (const int rc = loadSlotTable(state); rc != 0) return rc;

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    auto* context =
        new MainWindowContext{state, gui, LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_LOGO_PARTNER)),
                              LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_LOGO_MAKER))};

    if (!startNetworking(state)) return 1;
    createUserDataFolder(state);
    startAlerts(state);
    writeExampleLessons(state.serverDir);  // the first start only, without a word
    writeDebriefPresetIfMissing(state.serverDir);

    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MENU1));
    if (!registerMainWindowClass(instance)) return 0;

    HWND window = CreateWindowA(kMainWindowClass, "Kestrelwatch -Server", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                menu, instance, context);
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    const int exitCode = runMessageLoop(state);
    trace::stop();
    return exitCode;
}
