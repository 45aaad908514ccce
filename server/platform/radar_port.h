// The Radar's seam: what its logic needs from its resizable window, the logic interface that the
// Radar's Win32 host drives, and the owner that opens it.
#pragma once

#include <atomic>

#include "dialog/window_handle.h"
#include "dialog/window_messages.h"

class RadarLogic;
struct RadarPicture;

// A window that can open the Radar: the main window.
class RadarOwner {
  public:
    virtual ~RadarOwner() = default;

    // Creates the Radar from dialog template resourceId, owned by this window, hands it `logic`
    // and shows it; the host owns the logic from here on and deletes it after onDestroy, also when
    // the window cannot be created. `kindHandle`, when given, holds the window from before onInit
    // until after onDestroy. Returns the new window, or 0. openOnce opens it at most once through
    // it.
    virtual WindowHandle openDialog(int resourceId, RadarLogic* logic,
                                    std::atomic<WindowHandle>* kindHandle) = 0;
};

class RadarPort {
  public:
    virtual ~RadarPort() = default;

    // Asks for a paint of the whole window soon; the host then calls RadarLogic::paint.
    virtual void redraw() = 0;
    // Calls onTimer every periodMs from now on, while the window exists.
    virtual void startTimer(int periodMs) = 0;

    // The main window's users list: its selected row (-1 for none), and selecting a row as a click
    // on it does.
    virtual int usersListSelection() const = 0;
    virtual void selectUsersListRow(int row) = 0;

    // Destroys the window; onDestroy runs before the call returns.
    virtual void close() = 0;
};

// One per open Radar; the host calls these on the GUI thread. Coordinates are client pixels.
class RadarLogic {
  public:
    virtual ~RadarLogic() = default;

    // The window exists; `width` x `height` is its client area.
    virtual void onInit(RadarPort& port, int width, int height) = 0;
    // WM_COMMAND from one of its buttons; true when handled.
    virtual bool onCommand(RadarPort& port, int commandId) = 0;
    virtual void onTimer(RadarPort& port) = 0;
    virtual void onSize(RadarPort& port, int width, int height) = 0;

    // The left button went down, the mouse moved with it held, and it came up.
    virtual void onMouseDown(RadarPort& port, int x, int y) = 0;
    virtual void onMouseDrag(RadarPort& port, int x, int y) = 0;
    virtual void onMouseUp(RadarPort& port, int x, int y) = 0;
    // The wheel turned by `delta` (120 a notch, positive away from the operator) over (x, y).
    virtual void onWheel(RadarPort& port, int delta, int x, int y) = 0;

    // The frame to draw now; valid until the next call.
    virtual const RadarPicture& paint(RadarPort& port) = 0;

    // WM_DESTROY.
    virtual void onDestroy() = 0;
};
