// What the main window's commands do; the Win32 window procedure only forwards them here.
#pragma once

#include "platform/window_handle.h"

class DialogLogic;
struct ServerState;

// The main window as its command logic sees it.
class MainWindowPort {
  public:
    virtual ~MainWindowPort() = default;

    // The users list's selected row, or -1.
    virtual int selectedRow() const = 0;

    // Creates dialog resourceId modeless, owned by the main window, shows it and hands it `logic`
    // (the host owns and deletes it). Returns the new window, or 0.
    virtual WindowHandle openDialog(int resourceId, DialogLogic* logic) = 0;

    // Ends the message loop with the exit code, without the destroy steps.
    virtual void quit(int exitCode) = 0;
};

// A WM_COMMAND of the main window: the "User Manager" button, or a menu command.
void mainWindowCommand(ServerState& state, MainWindowPort& window, int commandId);
