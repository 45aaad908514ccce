// The main window of KES-Server: its class name, its procedure and what it needs from WinMain.
#pragma once

#include "dialog/win32/windows_headers.h"

struct ServerState;
class Win32GuiPort;

constexpr char kMainWindowClass[] = "KestrelSkydeck";

// Handed to CreateWindowA as its creation parameter; lives as long as the process.
struct MainWindowContext {
    ServerState& state;
    Win32GuiPort& gui;
    HBITMAP partnerLogo;  // bitmap 12000
    HBITMAP makerLogo;    // bitmap 12001
};

LRESULT CALLBACK mainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
