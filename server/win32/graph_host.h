// The Graph's Win32 host: its dialog procedure, its port and the drawing of its pictures.
#pragma once

#include "dialog/win32/windows_headers.h"
#include "platform/graph_port.h"

// Creates the Graph from dialog template resourceId, owned by `owner`, hands it `logic` and shows
// it; `usersList` is the owner's users list. The host owns the logic from here on and deletes it
// after onDestroy, also when the window cannot be created. `kindHandle` holds the window from
// before onInit until after onDestroy. Returns the window, or 0.
WindowHandle openGraphWindow(int resourceId, HWND owner, HWND usersList, GraphLogic* logic,
                             std::atomic<WindowHandle>* kindHandle);
