// WinMain of Setup: the version check, the hidden main window "KES Installer", the page loop,
// and the wizard's seam on Win32 (user name, folder listing, the install worker's thread).
#include "dialog/win32/windows_headers.h"
// commctrl.h needs the types of windows.h first.
#include <commctrl.h>

#include <string>
#include <vector>

#include "dialog/win32/dialog_host.h"
#include "install_worker.h"
#include "platform/win32/page_painter.h"
#include "platform/win32/win32_install_system.h"
#include "res/setup_resource.h"
#include "windows_version_class.h"
#include "wizard_pages.h"

namespace {

// Runs the wizard on one thread and the installation on another. WinMain checks the system
// version, creates the hidden main window, whose WM_CREATE opens page 0, and then loops over
// messages, creating the next page whenever the shared state asks for one. Installer ties the
// parts together: window handles, install state, and the shell through which pages list folders,
// end the program or start the worker. The worker reports through Win32InstallView, which sends or
// posts window messages, so the page's thread must keep pumping them while the installation runs.
constexpr const char* kMainClass = "KES Installer";

// The "Installing" page's controls, driven from the worker's thread through window messages.
class Win32InstallView : public InstallView {
  public:
    // All three values are fixed at construction, so the view has to be made after the page window
    // exists and the message is registered.
    Win32InstallView(HWND page, HWND mainWindow, UINT installEnd)
        : page_(page), main_(mainWindow), installEnd_(installEnd) {}
    void setFileProgress(int value) override {
        // A send to another thread's window returns only when that thread has handled it, so the
        // worker waits here for the message loop.
        SendDlgItemMessageA(page_, IDC_FILE_PROGRESS, PBM_SETPOS, value, 0);
    }
    void setSystemProgress(int value) override {
        SendDlgItemMessageA(page_, IDC_SYSTEM_PROGRESS, PBM_SETPOS, value, 0);
    }
    void setStatus(const std::string& text) override {
        SetDlgItemTextA(page_, IDC_STATUS, text.c_str());
    }
    void showError(const std::string& text) override {
        MessageBoxA(page_, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    }
    // Posted, because a window can be destroyed only by the thread that created it; the default
    // handling of WM_CLOSE then destroys the main window there, and WM_DESTROY ends the loop.
    void endInstaller() override { PostMessageA(main_, WM_CLOSE, 0, 0); }
    void finished() override { PostMessageA(page_, installEnd_, 0, 0); }

  private:
    HWND page_, main_;
    UINT installEnd_;
};

struct Installer;
DWORD WINAPI installThread(void* argument);

class Win32WizardShell : public WizardShell {
  public:
    explicit Win32WizardShell(Installer& installer) : installer_(installer) {}

    std::string loggedOnUser() override {
        // Room for a name of 256 characters and its terminating null.
        char name[257] = {};
        DWORD size = sizeof name;
        return GetUserNameA(name, &size) ? name : "";
    }
    void endProgram() override;
    bool startInstall(WindowHandle page) override;

    bool listFolders(const std::string& path, std::vector<std::string>& names) override {
        std::string pattern = path;
        // Both "C:" and "C:\" become "C:\*.*", without a doubled backslash.
        if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
        pattern += "*.*";
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(pattern.c_str(), &found);
        // A drive root has no "." entry, so an empty one reports that no file was found; that
        // still counts as a successful listing.
        if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
        names.clear();
        do {
            const std::string name = found.cFileName;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
                names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return true;
    }

    std::string driveLetters() override {
        std::string letters;
        const DWORD drives = GetLogicalDrives();
        for (int k = 0; k < 26; ++k)
            if (drives & (1u << k)) letters += static_cast<char>('a' + k);
        return letters;
    }

  private:
    Installer& installer_;
};

// Shared by the main thread and the worker. The shell keeps a reference to this very object, so it
// must stay at one address.
struct Installer {
    HWND mainWindow = nullptr;
    UINT installEnd = 0;
    InstallState state;
    Win32WizardShell shell{*this};
    std::atomic<WindowHandle> pageWindow{0};
    Win32InstallView* view = nullptr;
};

// Must run on the main window's thread. DestroyWindow delivers WM_DESTROY before it returns, and
// the quit message posted there ends the loop.
void Win32WizardShell::endProgram() {
    DestroyWindow(installer_.mainWindow);
}

// The message number and the view are stored before the thread is created, because the worker uses
// the view through the same Installer.
bool Win32WizardShell::startInstall(WindowHandle page) {
    installer_.installEnd = RegisterWindowMessageA("INSTALL_END");
    installer_.view =
        new Win32InstallView(toHwnd(page), installer_.mainWindow, installer_.installEnd);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, installThread, &installer_, 0, &id);
    if (thread == nullptr) return false;
    // Closing the handle only gives up the reference to the thread; the worker runs on.
    CloseHandle(thread);
    return true;
}

// The install worker: its start-up wait, then its steps.
DWORD WINAPI installThread(void* argument) {
    auto& installer = *static_cast<Installer*>(argument);
    Sleep(500);
    Win32InstallSystem system;
    runInstall(installer.state, system, *installer.view);
    return 0;
}

// Dialog ids follow the page numbers: with the first page at 101, page 6 opens dialog 107. The
// value of installEnd is read only after openDialog returns, and it is 0 until startInstall has
// registered the message.
void createPage(Installer& installer, int page) {
    HWND window =
        toHwnd(openDialog(kFirstPageDialog + page, installer.mainWindow,
                          makePage(page, installer.state, installer.shell), &installer.pageWindow));
    installer.state.currentPage = page;
    attachPagePainting(window, pagePicture(page),
                       page == kInstallingPage ? installer.installEnd : 0);
}

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            auto* installer =
                static_cast<Installer*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
            // CreateWindowA has not returned yet at this point, so the handle is stored here,
            // before createPage passes it on to openDialog.
            installer->mainWindow = hwnd;
            installer->state.pageNumber.store(0);
            createPage(*installer, 0);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

bool registerMainClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SETUP));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A window class takes a system colour as its index plus one in place of a brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kMainClass;
    return RegisterClassA(&windowClass) != 0;
}

std::string startFolder() {
    char folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    // When the buffer is too small the call returns the size needed, which is not below 260; that
    // case and a failure (0) both fall back to ".".
    return length > 0 && length < sizeof folder ? folder : ".";
}

// After each message the loop creates the page whose number the pages or the worker set.
int runMessageLoop(Installer& installer) {
    MSG msg;
    // Ends on WM_QUIT (0) and also on an error (-1), which a plain test for non-zero would take
    // for a message.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        HWND page = toHwnd(installer.pageWindow.load());
        // IsDialogMessageA does the keyboard handling of the page, such as Tab, and dispatches
        // what it handles, so such a message must not be dispatched again.
        if (page == nullptr || !IsDialogMessageA(page, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // A negative number means that no page is due. The check runs only after a message, so a
        // change of page needs one to wake the loop.
        const int next = pageToCreate(installer.state);
        if (next >= 0) createPage(installer, next);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    const int version = windowsVersionClass();
    if (version == 1351 || version == 1400) {
        MessageBoxA(nullptr, "This software is not designed for Windows NT system version", "Error",
                    MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (version == 800) {
        MessageBoxA(nullptr, "Unknown system version", "Error", MB_OK | MB_ICONERROR);
        return 0;
    }

    // Never freed: the worker's thread may still use it while the process ends.
    auto& installer = *new Installer;
    installer.state.sourceFolder = startFolder();
    loadPageBitmaps(instance);
    if (!registerMainClass(instance)) return 0;

    CreateWindowA(kMainClass, kMainClass, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, &installer);
    return runMessageLoop(installer);
}
