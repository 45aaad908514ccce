// The Board's seam: what its logic needs from its resizable window with the list of users, the
// logic interface that the Board's Win32 host drives, and the owner that opens it.
#pragma once

#include <atomic>
#include <cstdint>

#include "dialog/dialog_port.h"
#include "dialog/window_handle.h"
#include "dialog/window_messages.h"

class BoardLogic;

// An alerted row: light text on the Radar's alert red (0xRRGGBB).
constexpr std::uint32_t kBoardAlertColour = 0xFF3030;
constexpr std::uint32_t kBoardAlertText = 0xFFFFFF;

// A window that can open the Board: the main window.
class BoardOwner {
  public:
    virtual ~BoardOwner() = default;

    // Creates the Board from dialog template resourceId, owned by this window, hands it `logic`
    // and shows it; the host owns the logic from here on and deletes it after onDestroy, also when
    // the window cannot be created. `kindHandle`, when given, holds the window from before onInit
    // until after onDestroy. Returns the new window, or 0. openOnce opens it at most once through
    // it.
    virtual WindowHandle openDialog(int resourceId, BoardLogic* logic,
                                    std::atomic<WindowHandle>* kindHandle) = 0;
    // Brings an open window (the Board opened before) to the front.
    virtual void bringToFront(WindowHandle window) = 0;
};

// The Board's window; it owns the dialogs it opens (the Alert limits dialog, modal over it).
class BoardPort : public DialogOwner {
  public:
    // The list's columns, added left to right once at onInit: its heading, the widest text it
    // should show whole (the column is as wide as the wider of the two in the list's font), and
    // whether the texts stand to the right (numbers).
    virtual void addColumn(int column, const char* heading, const char* widest,
                           bool rightAligned) = 0;
    // Makes the list `count` rows long; new rows start with empty cells.
    virtual void setRowCount(int count) = 0;
    // Sets one cell's text.
    virtual void setCellText(int row, int column, const char* text) = 0;
    // Draws the row in the alert colour, or back in the list's own.
    virtual void setRowAlert(int row, bool alert) = 0;
    // Held, the changes that follow are not drawn one by one; let go, the cells they changed are
    // drawn in one paint.
    virtual void holdRedraw(bool hold) = 0;
    // Whether the row is in the list's visible part.
    virtual bool rowInView(int row) = 0;
    // Selects the row and gives it the focus, or (-1) clears the selection and the focus; with
    // `scrollIntoView` the list scrolls until the row is seen. Not told back through
    // onSelectionChange.
    virtual void selectRow(int row, bool scrollIntoView) = 0;
    // Calls onTimer every periodMs from now on, while the window exists.
    virtual void startTimer(int periodMs) = 0;

    // The main window's users list: selects a row as a click on it does.
    virtual void selectUsersListRow(int row) = 0;
    // The main window's "User Manager" button, pressed: opens the User Manager of the row
    // selected in the users list (nothing when one is open already).
    virtual void pressUserManager() = 0;
    // Brings a window to the front, or sends it the close command (synchronously).
    virtual void bringToFront(WindowHandle window) = 0;
    virtual void closeWindow(WindowHandle window) = 0;

    // A modal message box owned by the Board; returns when dismissed.
    virtual void messageBox(const char* text, const char* caption, MessageIcon icon) = 0;
    // The common open-file dialog, modal and owned by the Board, as DialogPort's openFileDialog.
    virtual void openFileDialog(char* path, int size) = 0;

    // Destroys the window; onDestroy runs before the call returns.
    virtual void close() = 0;
};

// One per open Board; the host calls these on the GUI thread.
class BoardLogic {
  public:
    virtual ~BoardLogic() = default;

    // The window exists: the columns are to be added.
    virtual void onInit(BoardPort& port) = 0;
    // WM_COMMAND from a button (or Escape, kCancelCommandId); true when handled.
    virtual bool onCommand(BoardPort& port, int commandId) = 0;
    virtual void onTimer(BoardPort& port) = 0;
    // A click on a column's heading.
    virtual void onColumnClick(BoardPort& port, int column) = 0;
    // A double click on a row of the list.
    virtual void onDoubleClick(BoardPort& port, int row) = 0;
    // The operator moved the list's selection (a click, a key): the row now selected, -1 for none.
    virtual void onSelectionChange(int row) = 0;

    // WM_DESTROY.
    virtual void onDestroy() = 0;
};
