// Messages that the connection thread raises for the operator without waiting for them: the GUI
// thread shows them one at a time, and a notice raised again before it was dismissed is shown once.
#pragma once

#include "shell/slots/notice_board.h"

struct ServerState;

// Any thread: marks the notice pending and, unless it already was, wakes the GUI thread.
void raiseNotice(ServerState& state, NoticeId id);

// The connection thread: the same for a notice that names `user` (a call-sign), pending for each
// user apart. One thread raises these, so a pending one is never being refilled under the check.
void raiseUserNotice(ServerState& state, NoticeId id, const char* user);

// GUI thread: shows each pending notice in a modal message box until none is pending. A call made
// while a notice is on screen (from inside that box's message loop) returns at once.
void showPendingNotices(ServerState& state);
