// radar_draw_bench.exe: full redraws of a Radar window with 63 users under Wine (collect, build,
// GDI into the memory bitmap and the copy to the window), against copying the window's bitmap
// alone. Prints the figures of each; `make measure-radar` runs it.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "radar/radar_view.h"
#include "radar_fleet.h"
#include "resource.h"
#include "win32/radar_host.h"

namespace {

constexpr int kUsers = 63;
constexpr int kFrames = 200;

double nowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %6.2f ms   p90 %6.2f ms   max %6.2f ms   (n=%d)\n", what,
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), static_cast<int>(ms.size()));
}

}  // namespace

int main() {
    ServerState state;
    state.slots.create(64);
    fillRadarFleet(state, kUsers);
    HWND list = CreateWindowA("LISTBOX", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    HWND radar = reinterpret_cast<HWND>(
        openRadarWindow(IDD_RADAR, nullptr, list, new RadarView(state), &state.dialogs.radar));
    if (radar == nullptr) {
        std::printf("the Radar window could not be created\n");
        return 1;
    }
    SetWindowPos(radar, nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

    std::vector<double> redraws, copies;
    for (int k = 0; k < kFrames; ++k) {
        const double start = nowMs();
        RedrawWindow(radar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        GdiFlush();
        redraws.push_back(nowMs() - start);
    }
    // Baseline: the copy of a window-sized bitmap to the window, which every redraw ends with.
    RECT client;
    GetClientRect(radar, &client);
    HDC dc = GetDC(radar);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    for (int k = 0; k < kFrames; ++k) {
        const double start = nowMs();
        BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        GdiFlush();
        copies.push_back(nowMs() - start);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(radar, dc);

    // The frame's collect and build alone, through a view of its own.
    struct Port : RadarPort {
        void redraw() override {}
        void startTimer(int) override {}
        int usersListSelection() const override { return -1; }
        void selectUsersListRow(int) override {}
        void close() override {}
    } port;
    RadarView view(state);
    view.onInit(port, client.right, client.bottom);
    std::vector<double> builds;
    for (int k = 0; k < kFrames; ++k) {
        const double start = nowMs();
        view.paint(port);
        builds.push_back(nowMs() - start);
    }
    view.onDestroy();

    char title[64];
    std::snprintf(title, sizeof title, "full Radar redraw, %d users, %ldx%ld:", kUsers,
                  client.right, client.bottom);
    report(title, redraws);
    report("of which the picture's collect and build:", builds);
    report("baseline, the window's bitmap copied alone:", copies);
    DestroyWindow(radar);
    return 0;
}
