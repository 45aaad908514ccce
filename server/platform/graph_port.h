// The Graph window's seam: what its logic needs from its resizable window, the logic interface
// that the Graph's Win32 host drives, and the owner that opens it.
#pragma once

#include <atomic>
#include <string>

#include "dialog/dialog_port.h"

class GraphLogic;
struct GraphPicture;

// A window that can open the Graph: the main window.
class GraphOwner {
  public:
    virtual ~GraphOwner() = default;

    // Creates the Graph from dialog template resourceId, owned by this window, hands it `logic`
    // and shows it; the host owns the logic from here on and deletes it after onDestroy, also
    // when the window cannot be created. `kindHandle` holds the window from before onInit until
    // after onDestroy. Returns the new window, or 0.
    virtual WindowHandle openDialog(int resourceId, GraphLogic* logic,
                                    std::atomic<WindowHandle>* kindHandle) = 0;
    // Brings an open window to the front, restored if it was minimized.
    virtual void bringToFront(WindowHandle window) = 0;
};

class GraphPort {
  public:
    virtual ~GraphPort() = default;

    // The window's own controls: texts, list boxes, buttons, message boxes, the open-file dialog.
    virtual DialogPort& controls() = 0;

    // Asks for a paint of the picture right of the controls' column soon; the host then calls
    // GraphLogic::paint.
    virtual void redraw() = 0;
    // Calls onTimer every periodMs from now on, while the window exists.
    virtual void startTimer(int periodMs) = 0;
    // Where the picture may start: the right edge of the controls' column, in client pixels.
    virtual int panelWidth() const = 0;

    // The main window's users list: its selected row, -1 for none.
    virtual int usersListSelection() const = 0;

    // A list box whose rows the operator ticks (several selected at once).
    virtual bool listIsSelected(int controlId, int index) const = 0;
    virtual void listSetSelected(int controlId, int index, bool selected) = 0;

    // The common save-file dialog, modal: `filter` holds pairs of NUL-ended texts (the type's
    // name, its pattern) and ends with an empty text; `filterIndex` (1 up) is the type shown and
    // comes back as the one chosen. `path` (`size` characters) holds the name proposed and comes
    // back as the operator's choice. False on "Cancel". The process's current folder stays.
    virtual bool saveFileDialog(char* path, int size, const std::string& filter,
                                int& filterIndex) = 0;

    // Destroys the window; onDestroy runs before the call returns.
    virtual void close() = 0;
};

// One per open Graph; the host calls these on the GUI thread. Coordinates are client pixels.
class GraphLogic {
  public:
    virtual ~GraphLogic() = default;

    // The window exists; `width` x `height` is its client area.
    virtual void onInit(GraphPort& port, int width, int height) = 0;
    // WM_COMMAND from one of its controls with the notification code; true when handled.
    virtual bool onCommand(GraphPort& port, int commandId, int notifyCode) = 0;
    virtual void onTimer(GraphPort& port) = 0;
    virtual void onSize(GraphPort& port, int width, int height) = 0;

    // The left button went down, the mouse moved with it held, and it came up; the mouse moved
    // with no button held.
    virtual void onMouseDown(GraphPort& port, int x, int y) = 0;
    virtual void onMouseDrag(GraphPort& port, int x, int y) = 0;
    virtual void onMouseUp(GraphPort& port, int x, int y) = 0;
    virtual void onMouseMove(GraphPort& port, int x, int y) = 0;

    // The frame to draw now; valid until the next call.
    virtual const GraphPicture& paint(GraphPort& port) = 0;

    // WM_DESTROY.
    virtual void onDestroy() = 0;
};
