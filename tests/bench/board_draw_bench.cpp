// board_draw_bench.exe: refreshes of a Board window with 63 users under Wine (the rows built from
// the slot table and put into the list view): a full refresh, in which every row's texts change,
// against a refresh of unchanged rows, both through the Board's own refresh, and against setting
// every cell of the unchanged rows again (what a refresh without its check of each cell would
// cost). Prints the figures of each; `make measure-board` runs it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "board/board_view.h"
#include "flight_snapshot.h"
#include "platform/win32/board_host.h"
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
    SetWindowPos(board, nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
    pump();
    HWND list = GetDlgItem(board, IDC_BOARD_LIST);

    // Full refreshes: the sort turned round each time, and every value moved, so every row's
    // texts change (but the middle row's call-sign).
    std::vector<double> full, paints, unchanged, resets;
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
    // Refreshes of unchanged rows: the timer's refresh when nothing moved.
    for (int k = 0; k < refreshes; ++k) {
        const double start = nowMs();
        SendMessageA(board, WM_TIMER, 1, 0);
        UpdateWindow(list);
        GdiFlush();
        unchanged.push_back(nowMs() - start);
        pump();
    }
    // Baseline: every cell of the unchanged rows set again with the text it shows.
    const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::vector<std::vector<char>>> texts(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kBoardColumnCount; ++c) {
            std::vector<char> text(kDisplayTextSize, 0);
            LVITEMA item = {};
            item.iSubItem = c;
            item.pszText = text.data();
            item.cchTextMax = kDisplayTextSize;
            SendMessageA(list, LVM_GETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
            texts[r].push_back(text);
        }
    }
    for (int k = 0; k < refreshes; ++k) {
        const double start = nowMs();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < kBoardColumnCount; ++c) {
                LVITEMA item = {};
                item.iSubItem = c;
                item.pszText = texts[r][c].data();
                SendMessageA(list, LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
            }
        }
        UpdateWindow(list);
        GdiFlush();
        resets.push_back(nowMs() - start);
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
        void startTimer(int) override {}
        void selectUsersListRow(int) override {}
        void pressUserManager() override {}
        void bringToFront(WindowHandle) override {}
        void closeWindow(WindowHandle) override {}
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

    char title[80];
    std::snprintf(title, sizeof title, "full Board refresh, %d users, every row changed:", kUsers);
    report(title, full);
    report("of which the rows' collect, format and sort:", builds);
    report("of which the list's paint:", paints);
    report("Board refresh of unchanged rows (no cell set):", unchanged);
    report("baseline, every cell of unchanged rows set again:", resets);
    DestroyWindow(board);
    return 0;
}
