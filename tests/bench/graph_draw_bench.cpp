// graph_draw_bench.exe: the Graph window under Wine on a one-hour log at 100 samples a second
// with ten columns (360,000 lines): the window opened on it (the log listed, read and decoded),
// four columns ticked and the first frame drawn, against reading the same file into memory alone;
// then a redraw, a cursor move and a second of new lines read on. `make measure-graph` runs it;
// --smoke takes 20,000 lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "graph/graph_view.h"
#include "platform/files.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "win32/graph_host.h"

namespace {

constexpr int kHourLines = 360000;
constexpr int kSmokeLines = 20000;
constexpr int kRepeats = 5;
constexpr int kShortLines = 3000;
constexpr int kFollowTurns = 50;

const char kColumns[] =
    "KES columns\t1\tflight\r\ndelay\t10\r\n"
    "column\t1\t71\tPLANE_LATITUDE\tN\tfixed\t6\tsimple\r\n"
    "column\t2\t72\tPLANE_LONGITUDE\tN\tfixed\t6\tsimple\r\n"
    "column\t3\t73\tPLANE_ALTITUDE\tN\tfixed\t2\tsimple\r\n"
    "column\t4\t1\tTICK18\tB\tfixed\t6\traw\r\n"
    "column\t5\t61\tAIRSPEED\tN\tfixed\t1\tsimple\r\n"
    "column\t6\t62\tVERTICAL_SPEED\tN\tfixed\t1\tsimple\r\n"
    "column\t7\t63\tHEADING\tN\tfixed\t2\tsimple\r\n"
    "column\t8\t64\tPITCH\tN\tfixed\t3\tsimple\r\n"
    "column\t9\t65\tBANK\tN\tfixed\t3\tsimple\r\n"
    "column\t10\t-1\tSystem Time\tS\tfixed\t6\traw\r\n";

double nowMs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Line k: a circuit at 100 samples a second from 10:00:00.
void appendLine(std::string& out, int k) {
    const double t = k / 100.0, a = t / 300 * 6.283185307179586;
    char text[256];
    const int n = std::snprintf(
        text, sizeof text,
        "%.6f   %.6f   %.2f   %d   %.1f   %.1f   %.2f   %.3f   %.3f   %d:%d:%d.%d   \r\n",
        45.63 + 0.03 * std::sin(a), 8.72 + 0.04 * std::cos(a), 1768 + 300 * std::sin(a / 3),
        static_cast<int>(t * 18.2), 100 + 5 * std::cos(a), 3 * std::sin(a * 2),
        std::fmod(360 - a * 57.29578, 360.0), 2 * std::sin(a), 20 * std::cos(a),
        10 + static_cast<int>(t) / 3600, static_cast<int>(t) / 60 % 60, static_cast<int>(t) % 60,
        k % 100 * 10);
    out.append(text, static_cast<std::size_t>(n));
}

bool writeFile(const std::string& path, const std::string& text, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// A port for timing the view's frames alone: a frame asks nothing of its window.
struct FramePort : GraphPort {
    DialogPort& controls() override { std::abort(); }
    void redraw() override {}
    void startTimer(int) override {}
    int panelWidth() const override { return 0; }
    int usersListSelection() const override { return -1; }
    bool listIsSelected(int, int) const override { return false; }
    void listSetSelected(int, int, bool) override {}
    bool saveFileDialog(char*, int, const std::string&, int&) override { return false; }
    void close() override {}
};

double cpuMs() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto ms = [](const FILETIME& f) {
        return ((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) /
               10000.0;
    };
    return ms(kernel) + ms(user);
}

void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The window's messages until its worker has read the log (the status no longer "Reading...").
void waitRead(HWND graph) {
    for (;;) {
        pump();
        char status[64] = {};
        GetDlgItemTextA(graph, IDC_GRAPH_STATUS, status, sizeof status);
        if (std::strncmp(status, "Reading", 7) != 0) return;
        Sleep(1);
    }
}

void redraw(HWND w) {
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    GdiFlush();
}

// The process's CPU for a timer turn, over kFollowTurns turns each after 100 new lines of the
// log (`lines` long so far), every paint of the turn included: the process's clock counts in
// steps of 10 ms, so the turns are timed together.
double follow(HWND graph, const std::string& log, int lines) {
    double cpu = 0;
    for (int turn = 0; turn < kFollowTurns; ++turn) {
        std::string more;
        for (int k = lines; k < lines + 100; ++k) appendLine(more, k);
        lines += 100;
        writeFile(log, more, "ab");
        const double start = cpuMs();
        SendMessageA(graph, WM_TIMER, 1, 0);
        UpdateWindow(graph);
        pump();
        GdiFlush();
        cpu += cpuMs() - start;
    }
    return cpu / kFollowTurns;
}

}  // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int lines = smoke ? kSmokeLines : kHourLines;
    const std::string dir = files::currentDirectory() + "\\graphbench";
    files::createDirectory(dir);
    const std::string log = dir + "\\Regflt";
    std::string text;
    text.reserve(static_cast<std::size_t>(lines) * 110);
    for (int k = 0; k < lines; ++k) appendLine(text, k);
    if (!writeFile(log + ".cols", kColumns, "wb") || !writeFile(log, text, "wb")) {
        std::printf("cannot write %s\n", log.c_str());
        return 1;
    }
    const std::size_t bytes = text.size();
    std::string().swap(text);

    std::vector<double> reads;
    for (int k = 0; k < kRepeats; ++k) {
        std::string contents;
        const double start = nowMs();
        files::readWholeFile(log, contents);
        reads.push_back(nowMs() - start);
    }

    // The Graph opened for the selected user of a users list, whose folder holds the log.
    ServerState state;
    state.slots.create(1);
    allocateSlot(state.slots, 0, kNoSocket);
    UserSlot& user = state.slots.slot(0);
    std::snprintf(user.callsign, sizeof user.callsign, "BENCH");
    user.admitted = kOn;
    user.listRow = 0;
    user.userDir = dir;
    HWND list = CreateWindowA("LISTBOX", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("BENCH    (CONNECT)"));
    SendMessageA(list, LB_SETCURSEL, 0, 0);

    std::vector<double> opens, ticks, firsts, redraws, moves, frames, tracks;
    HWND graph = nullptr;
    GraphView* view = nullptr;
    for (int k = 0; k < kRepeats; ++k) {
        const double start = nowMs();
        view = new GraphView(state);
        graph = reinterpret_cast<HWND>(
            openGraphWindow(IDD_GRAPH, nullptr, list, view, &state.dialogs.graph));
        if (graph == nullptr) {
            std::printf("the Graph window could not be created\n");
            return 1;
        }
        SetWindowPos(graph, nullptr, 0, 0, 1100, 700, SWP_NOZORDER);
        waitRead(graph);
        const double opened = nowMs();
        HWND columns = GetDlgItem(graph, IDC_GRAPH_COLUMNS);
        for (int row = 0; row < 4; ++row) {
            SendMessageA(columns, LB_SETSEL, TRUE, row);
            SendMessageA(graph, WM_COMMAND, MAKEWPARAM(IDC_GRAPH_COLUMNS, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(columns));
        }
        const double ticked = nowMs();
        redraw(graph);
        const double drawn = nowMs();
        opens.push_back(opened - start);
        ticks.push_back(ticked - opened);
        firsts.push_back(drawn - start);
        if (k + 1 < kRepeats) {
            DestroyWindow(graph);
            pump();
        }
    }
    for (int k = 0; k < 20; ++k) {
        // A size change: every curve gathered again.
        SetWindowPos(graph, nullptr, 0, 0, 1100 - k % 2, 700, SWP_NOZORDER);
        double start = nowMs();
        redraw(graph);
        redraws.push_back(nowMs() - start);
        start = nowMs();
        SendMessageA(graph, WM_MOUSEMOVE, 0, MAKELPARAM(400 + 10 * k, 300));
        redraw(graph);
        moves.push_back(nowMs() - start);
    }
    // The frame alone, every curve gathered, and the Track pane's part of it.
    FramePort port;
    RECT client;
    GetClientRect(graph, &client);
    for (int k = 0; k < 20; ++k) {
        view->onSize(port, client.right, client.bottom);
        double start = nowMs();
        const GraphPicture& p = view->paint(port);
        frames.push_back(nowMs() - start);
        TrackPicture track;
        start = nowMs();
        buildTrackPicture(view->log().positions().data(), view->log().positions().size(),
                          p.trackPicture.width, p.trackPicture.height,
                          std::numeric_limits<double>::quiet_NaN(), track);
        tracks.push_back(nowMs() - start);
    }
    // Seconds of a running recording: 100 new lines each, read on the timer's turn and drawn,
    // on the hour's log and on one of 3,000 lines (half a minute at 100 a second).
    const double followHour = follow(graph, log, lines);
    char status[256] = {};
    GetDlgItemTextA(graph, IDC_GRAPH_STATUS, status, sizeof status);
    DestroyWindow(graph);
    pump();
    std::string start;
    for (int k = 0; k < kShortLines; ++k) appendLine(start, k);
    writeFile(log, start, "wb");
    graph = reinterpret_cast<HWND>(
        openGraphWindow(IDD_GRAPH, nullptr, list, new GraphView(state), &state.dialogs.graph));
    SetWindowPos(graph, nullptr, 0, 0, 1100, 700, SWP_NOZORDER);
    waitRead(graph);
    for (int row = 0; row < 4; ++row) {
        SendDlgItemMessageA(graph, IDC_GRAPH_COLUMNS, LB_SETSEL, TRUE, row);
        SendMessageA(graph, WM_COMMAND, MAKEWPARAM(IDC_GRAPH_COLUMNS, LBN_SELCHANGE), 0);
    }
    redraw(graph);
    const double followShort = follow(graph, log, kShortLines);

    std::printf("log: %d lines, %.1f MB, ten columns; %s\n", lines, bytes / 1048576.0, status);
    std::printf("%-52s median %8.1f ms\n", "baseline, the file read into memory:", median(reads));
    std::printf("%-52s median %8.1f ms\n", "Graph opened (listed, read, decoded):", median(opens));
    std::printf("%-52s median %8.1f ms\n", "four columns ticked:", median(ticks));
    std::printf("%-52s median %8.1f ms  (aim: under 1000 ms)\n",
                "opened, ticked and the first frame drawn:", median(firsts));
    std::printf("%-52s median %8.1f ms\n",
                "a full redraw (four curves gathered again):", median(redraws));
    std::printf("%-52s median %8.1f ms\n", "a cursor move and its redraw:", median(moves));
    std::printf("%-52s median %8.1f ms\n", "of a full redraw, the frame built:", median(frames));
    std::printf("%-52s median %8.1f ms\n",
                "the Track pane of every position (the view thins them):", median(tracks));
    std::printf("%-52s mean   %8.1f ms CPU\n",
                "a second's 100 new lines, on the hour's log:", followHour);
    std::printf("%-52s mean   %8.1f ms CPU\n",
                "a second's 100 new lines, on 3,000 lines:", followShort);
    DestroyWindow(graph);
    DeleteFileA((log + ".cols").c_str());
    DeleteFileA(log.c_str());
    RemoveDirectoryA(dir.c_str());
    return 0;
}
