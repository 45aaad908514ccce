// Messages that the connection thread raises for the operator without waiting for them: the GUI
// thread shows them one at a time, and a notice raised again before it was dismissed is shown once.
#pragma once

#include <atomic>
#include <cstdint>

struct ServerState;

enum NoticeId { kNoticeBadCommand, kNoticeBadZoneCount, kNoticeCount };

struct NoticeBoard {
    std::atomic<std::int32_t> pending[kNoticeCount] = {};
    bool showing = false;  // GUI thread only
};

// Any thread: marks the notice pending and, unless it already was, wakes the GUI thread.
void raiseNotice(ServerState& state, NoticeId id);

// GUI thread: shows each pending notice in a modal message box until none is pending. A call made
// while a notice is on screen (from inside that box's message loop) returns at once.
void showPendingNotices(ServerState& state);
