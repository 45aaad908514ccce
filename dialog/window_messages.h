// What dialogs and the threads that reach them agree on: message box icons, the private window
// messages, the shared command ids and the notification codes a command carries.
#pragma once

enum class MessageIcon { Error, Warning, Information };

// Private window messages understood by the per-user dialogs.
constexpr unsigned WM_SLOT_NOTIFY = 9995;      // wParam, lParam: an acknowledgement's halves
constexpr unsigned WM_RECORDING_ENDED = 9996;  // wParam: the slot whose recording ended
constexpr unsigned WM_SNAPSHOT_READY = 9997;   // the view's snapshot was refreshed

// OK buttons, a close box or Escape (Cancel), and the command that makes every per-user dialog
// close itself.
constexpr int kOkCommandId = 1;
constexpr int kCancelCommandId = 2;
constexpr int kCloseCommandId = 8;

// The notification code of a command, with the Win32 values: buttons and menus send kClicked, a
// list box kSelectionChanged when its selection changes (and other codes, for focus, that the
// dialogs ignore).
enum NotifyCode : int {
    kClicked = 0,
    kSelectionChanged = 1,
};
