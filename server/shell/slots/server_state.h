// Everything the server shares between its threads, in one record passed to the core's functions.
// The Windows program has exactly one; each test makes its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "dialog/window_handle.h"
#include "platform/sockets.h"
#include "shell/slots/access_limits.h"
#include "shell/slots/notice_board.h"
#include "shell/slots/slot_table.h"
#include "shell/slots/transition_window_state.h"
#include "shell/slots/view_flags.h"

class GuiPort;

constexpr int kDefaultPort = 23;

// How long a new connection may take from the greeting to its complete first message, and how
// long one send to a user may block.
constexpr int kHandshakeLimitMs = 3000;
constexpr int kSendTimeoutMs = 3000;

// One handle per modeless dialog kind; 0 while that kind is closed. The dialog host keeps them
// (see openOnce).
struct DialogHandles {
    std::atomic<WindowHandle> userManager{0};
    std::atomic<WindowHandle> about{0};
    std::atomic<WindowHandle> serverOption{0};
    std::atomic<WindowHandle> checksumStatistics{0};
    std::atomic<WindowHandle> navigationView{0};
    std::atomic<WindowHandle> flightRecorder{0};
    std::atomic<WindowHandle> varPrecision{0};  // "Set var prec", for either list
    std::atomic<WindowHandle> specialVarOptions{0};
    std::atomic<WindowHandle> gpsView{0};
    std::atomic<WindowHandle> radioView{0};
    std::atomic<WindowHandle> electricsView{0};
    std::atomic<WindowHandle> radar{0};
    std::atomic<WindowHandle> board{0};
    std::atomic<WindowHandle> graph{0};
    std::atomic<WindowHandle> controlsOpen{0};  // the engine console's launcher
    std::atomic<WindowHandle> transition{0};
};

struct ServerState {
    SlotTable slots;
    AccessLimits accessLimits;
    DialogHandles dialogs;
    GuiPort* gui = nullptr;

    std::string serverDir;  // base of the user folders
    int port = kDefaultPort;
    SocketHandle listenSocket = kNoSocket;

    std::atomic<std::int32_t> connectionRun{kOff};
    std::atomic<std::int32_t> pollRun{kOff};
    std::atomic<std::int32_t> commErrorBytes{0};
    ViewFlags views;
    NoticeBoard notices;
    TransitionWindowState transitionWindow;
    AlertBoard alerts;
    ScenarioQueue scenarioRuns;  // crossings' actions for the GUI thread

    ServerState() = default;
    ServerState(const ServerState&) = delete;
    ServerState& operator=(const ServerState&) = delete;
};
