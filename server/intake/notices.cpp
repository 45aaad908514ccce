// raiseNotice and showPendingNotices.
#include "intake/notices.h"

#include "platform/gui_port.h"
#include "shell/server_state.h"

namespace {

struct NoticeText {
    const char* text;
    const char* caption;
    MessageIcon icon;
};

constexpr NoticeText kNotices[kNoticeCount] = {
    {"Server bad user command process", "Error", MessageIcon::Error},
    {"A user reported more than 128 transition zones: the count was ignored", "Error",
     MessageIcon::Warning},
};

}  // namespace

void raiseNotice(ServerState& state, NoticeId id) {
    if (state.notices.pending[id].exchange(1) == 0) state.gui->wakeForNotices();
}

void showPendingNotices(ServerState& state) {
    NoticeBoard& board = state.notices;
    if (board.showing) return;
    board.showing = true;
    for (bool any = true; any;) {
        any = false;
        for (int id = 0; id < kNoticeCount; ++id) {
            if (board.pending[id].load() == 0) continue;
            any = true;
            const NoticeText& n = kNotices[id];
            state.gui->messageBox(n.text, n.caption, n.icon);
            // Cleared once dismissed: raises meanwhile are this same showing.
            board.pending[id].store(0);
        }
    }
    board.showing = false;
}
