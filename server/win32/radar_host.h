// The Radar's Win32 host: its dialog procedure, its port and the drawing of its pictures.
#pragma once

#include "dialog/win32/windows_headers.h"
#include "platform/radar_port.h"

// Creates the Radar from dialog template resourceId, owned by `owner`, hands it `logic` and shows
// it; `usersList` is the owner's users list. The host owns the logic from here on and deletes it
// after onDestroy, also when the window cannot be created. `kindHandle`, when given, holds the
// window from before onInit until after onDestroy. Returns the window, or 0.
WindowHandle openRadarWindow(int resourceId, HWND owner, HWND usersList, RadarLogic* logic,
                             std::atomic<WindowHandle>* kindHandle);
