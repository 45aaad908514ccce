// The Board's Win32 host: its dialog procedure and its port onto the list view.
#pragma once

#include "dialog/win32/windows_headers.h"
#include "platform/board_port.h"

// Creates the Board from dialog template resourceId, owned by `owner` (the main window, whose
// "User Manager" button the Board presses), hands it `logic` and shows it; `usersList` is the
// owner's users list. The host owns the logic from here on and deletes it after onDestroy, also
// when the window cannot be created. `kindHandle`, when given, holds the window from before onInit
// until after onDestroy. Returns the window, or 0.
WindowHandle openBoardWindow(int resourceId, HWND owner, HWND usersList, BoardLogic* logic,
                             std::atomic<WindowHandle>* kindHandle);
