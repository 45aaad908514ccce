// The notices the connection thread has raised for the operator and not yet shown.
#pragma once

#include <atomic>
#include <cstdint>

enum NoticeId { kNoticeBadCommand, kNoticeCount };

struct NoticeBoard {
    std::atomic<std::int32_t> pending[kNoticeCount] = {};
    bool showing = false;  // GUI thread only
};
