// The notices the connection thread has raised for the operator and not yet shown.
#pragma once

#include <atomic>
#include <cstdint>

enum NoticeId {
    kNoticeBadCommand,
    kNoticeFlightLogWrite,      // names the user
    kNoticeTransitionLogWrite,  // names the user
    kNoticeBadZoneCount,
    kNoticeAlertLimitsDamaged,
    kNoticeAlertsLogWrite,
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
