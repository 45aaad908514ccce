// board_draw_bench.exe: refreshes of a Board window with 63 users under Wine (the rows built from
// the slot table, put into the list view and painted): a full refresh, in which every row's texts
// change, against a refresh of unchanged rows, and against the least paint of the same rows (a
// white fill). Prints the figures of each; `make measure-board` runs it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board_view.h"
#include "flight_snapshot.h"
#include "win32/board_host.h"
// After windows.h, which board_host.h brings.
#include <commctrl.h>

#include "radar_fleet.h"
#include "resource.h"

namespace {

constexpr int kUsers = 63;

double nowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-52s median %6.2f ms   p90 %6.2f ms   max %6.2f ms   (n=%d)\n", what,
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), static_cast<int>(ms.size()));
}

// Every user's latest "navi" body: its own values, `phase` moving all of them, alerts and the
// recording with it.
void fly(ServerState& state, int phase) {
    for (int i = 0; i < kUsers; ++i) {
        Flight f;
        f.altitudeFt = 1768 + 10 * i + phase * 37;
        f.groundFt = 768;
        f.airspeedKt = 90 + i % 20 + phase;
        f.verticalFtMin = (i % 7 - 3) * 100 + phase * 10;
        f.bankDeg = (i % 9 - 4) * 5.5 + phase;
        f.g = 1 + 0.01 * (i % 10) + 0.1 * phase;
        f.flying = (i + phase) % 5 != 0;
        auto body = naviBody(f);
        le::putF64(body.data() + 280, std::fmod(i * 17.0 + phase * 23, 360.0));
        UserSlot& s = state.slots.slot(i);
        s.track.addNavi(body.data(), threads::monotonicMs());
        s.alerts.active = (i + phase) % 4 == 0 ? 1u << kAlertStall : 0;
        s.recordingActive = (i + phase) % 3 == 0 ? kOn : kOff;
    }
}

// Messages that the window's changes queued (the repaints), handled before the next step.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

WNDPROC floorProc = nullptr;

// The list's window procedure for the baseline: every paint a white fill.
LRESULT CALLBACK whiteFill(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return CallWindowProcA(floorProc, hwnd, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(hwnd, &paint);
    return 0;
}

// What a click on a heading tells the Board: it sorts by that column and refreshes.
void clickHeading(HWND board, HWND list, int column) {
    NMLISTVIEW click = {};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = IDC_BOARD_LIST;
    click.hdr.code = LVN_COLUMNCLICK;
    click.iSubItem = column;
    SendMessageA(board, WM_NOTIFY, IDC_BOARD_LIST, reinterpret_cast<LPARAM>(&click));
}

}  // namespace

int main(int argc, char** argv) {
    // SMOKE=1 of the make target: a few refreshes, to prove the measurement still runs.
    const int refreshes = argc > 1 && std::strcmp(argv[1], "--smoke") == 0 ? 5 : 200;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    ServerState state;
    state.slots.create(64);
    fillRadarFleet(state, kUsers);
    fly(state, 0);
    HWND owner = CreateWindowA("STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    HWND users = CreateWindowA("LISTBOX", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    HWND board = reinterpret_cast<HWND>(
        openBoardWindow(IDD_BOARD, owner, users, new BoardView(state), &state.dialogs.board));
    if (board == nullptr) {
        std::printf("the Board window could not be created\n");
        return 1;
    }
    // The Board at the size it opens with: as wide as its columns, 17 rows of the 63 in sight.
    pump();
    HWND list = GetDlgItem(board, IDC_BOARD_LIST);
    RECT client;
    GetClientRect(list, &client);

    // Full refreshes: the sort turned round each time, and every value moved, so every row's
    // texts change (but the middle row's call-sign); then the list painted, as the message loop
    // would.
    std::vector<double> full, paints, unchanged;
    for (int k = 0; k < refreshes; ++k) {
        fly(state, k % 2 + 1);
        const double start = nowMs();
        clickHeading(board, list, kBoardCallsign);
        const double painting = nowMs();
        UpdateWindow(list);
        GdiFlush();
        full.push_back(nowMs() - start);
        paints.push_back(nowMs() - painting);
        pump();
    }
    // Refreshes of unchanged rows: the timer's refresh when nothing moved (nothing to paint).
    for (int k = 0; k < refreshes; ++k) {
        const double start = nowMs();
        SendMessageA(board, WM_TIMER, 1, 0);
        UpdateWindow(list);
        GdiFlush();
        unchanged.push_back(nowMs() - start);
        pump();
    }

    // The rows' collect, format, sort and comparison alone, through a view of its own whose list
    // is nowhere.
    struct Port : BoardPort {
        void addColumn(int, const char*, const char*, bool) override {}
        void setRowCount(int) override {}
        void setCellText(int, int, const char*) override {}
        void setRowAlert(int, bool) override {}
        void holdRedraw(bool) override {}
        bool rowInView(int) override { return false; }
        void selectRow(int, bool) override {}
        void startTimer(int) override {}
        void selectUsersListRow(int) override {}
        void pressUserManager() override {}
        void bringToFront(WindowHandle) override {}
        void closeWindow(WindowHandle) override {}
        void messageBox(const char*, const char*, MessageIcon) override {}
        void openFileDialog(char*, int) override {}
        void close() override {}
        // It opens nothing; the logic it is handed goes, as the host's would.
        WindowHandle openDialog(int, DialogLogic* logic, std::atomic<WindowHandle>*) override {
            delete logic;
            return 0;
        }
        bool runModalDialog(int, DialogLogic* logic) override {
            delete logic;
            return false;
        }
    } port;
    BoardView view(state);
    view.onInit(port);
    std::vector<double> builds;
    for (int k = 0; k < refreshes; ++k) {
        fly(state, k % 2 + 1);
        const double start = nowMs();
        view.onColumnClick(port, kBoardCallsign);
        builds.push_back(nowMs() - start);
    }
    view.onDestroy();

    // Baseline: the least paint of the same rows, a white fill of the list below its headings.
    floorProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(whiteFill)));
    // The rows' part of the list, below its headings.
    RECT rows = client, heading = {};
    GetWindowRect(reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)), &heading);
    rows.top = heading.bottom - heading.top;
    std::vector<double> floors;
    for (int k = 0; k < refreshes; ++k) {
        InvalidateRect(list, &rows, FALSE);
        const double start = nowMs();
        UpdateWindow(list);
        GdiFlush();
        floors.push_back(nowMs() - start);
    }
    SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(floorProc));

    char title[96];
    std::snprintf(title, sizeof title, "full Board refresh, %d users, list %ldx%ld:", kUsers,
                  client.right, client.bottom);
    report(title, full);
    report("of which the rows' collect, format and sort:", builds);
    report("of which the list's paint:", paints);
    report("Board refresh of unchanged rows:", unchanged);
    report("baseline, the rows' least paint (a white fill):", floors);
    DestroyWindow(board);
    return 0;
}
