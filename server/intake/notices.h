// Messages that the connection thread raises for the operator without waiting for them: the GUI
// thread shows them one at a time, and a notice raised again before it was dismissed is shown once.
#pragma once

#include <atomic>
#include <cstdint>

struct ServerState;

enum NoticeId {
    kNoticeBadCommand,
    kNoticeFlightLogWrite,      // names the user
    kNoticeTransitionLogWrite,  // names the user
    kNoticeBadZoneCount,
    kNoticeCount
};

// A notice about one user, who is named by call-sign: copied in, for the record may be freed
// before the operator sees it.
struct UserNotice {
    std::atomic<std::int32_t> state{0};  // 0 free, 1 being filled, 2 pending or on screen
    NoticeId id = kNoticeBadCommand;
    char user[33] = {};
};

// Several users' logs may fail at once (one full disk); more than this many at once are dropped.
constexpr int kUserNotices = 16;

struct NoticeBoard {
    std::atomic<std::int32_t> pending[kNoticeCount] = {};
    UserNotice userNotices[kUserNotices];
    bool showing = false;  // GUI thread only
};

// Any thread: marks the notice pending and, unless it already was, wakes the GUI thread.
void raiseNotice(ServerState& state, NoticeId id);

// The connection thread: the same for a notice that names `user` (a call-sign), pending for each
// user apart. One thread raises these, so a pending one is never being refilled under the check.
void raiseUserNotice(ServerState& state, NoticeId id, const char* user);

// GUI thread: shows each pending notice in a modal message box until none is pending. A call made
// while a notice is on screen (from inside that box's message loop) returns at once.
void showPendingNotices(ServerState& state);
