// What the main window's commands do; the Win32 window procedure only forwards them here.
#pragma once

#include "dialog/dialog_port.h"
#include "platform/board_port.h"
#include "platform/graph_port.h"
#include "platform/radar_port.h"

struct ServerState;

// The main window as its command logic sees it; the dialogs, the Radar, the Board and the Graph it
// opens are owned by it.
class MainWindowPort : public DialogOwner, public RadarOwner, public BoardOwner, public GraphOwner {
  public:
    using BoardOwner::openDialog;
    using DialogOwner::openDialog;
    using GraphOwner::openDialog;
    using RadarOwner::openDialog;

    // The users list's selected row, or -1.
    virtual int selectedRow() const = 0;

    // Ends the message loop with the exit code, without the destroy steps.
    virtual void quit(int exitCode) = 0;
};

// A WM_COMMAND of the main window: the "Radar" or "User Manager" button, or a menu command
// ("Board" and File > "Graph" among them).
void mainWindowCommand(ServerState& state, MainWindowPort& window, int commandId);
