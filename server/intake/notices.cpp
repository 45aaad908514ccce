// raiseNotice, raiseUserNotice and showPendingNotices.
#include "intake/notices.h"

#include <cstring>
#include <string>

#include "platform/gui_port.h"
#include "shell/slots/server_state.h"
#include "transition/scenario_actions.h"

namespace {

// Keeps each notice as an atomic flag that a raiser sets and the GUI thread clears, so that
// raising one never waits for a message box. raiseNotice has one flag per id. raiseUserNotice
// claims an entry that carries the user's name, and that entry goes from 0 (free) through 1 (being
// filled) to 2 (ready to show). Both wake the GUI thread, where showPendingNotices repeats its
// passes until one finds nothing ready.
struct NoticeText {
    const char* text;  // followed by the user's call-sign for a notice about a user
    const char* caption;
    MessageIcon icon;
};

// Indexed by NoticeId, so a new id needs its row at the same position.
constexpr NoticeText kNotices[kNoticeCount] = {
    {"Server bad user command process", "Error", MessageIcon::Error},
    {"Server cannot write the registration file of user ", "Error", MessageIcon::Error},
    {"Server cannot write the transition file of user ", "Error", MessageIcon::Error},
    {"A user reported more than 128 transition zones: the count was ignored", "Error",
     MessageIcon::Warning},
    {"Alerts.txt is damaged: the default alert limits are in force", "Warning",
     MessageIcon::Warning},
    {"Server cannot write the alerts file alerts.log: the alerts are lost until it can be "
     "written again",
     "Error", MessageIcon::Error},
};

bool showUserNotices(ServerState& state) {
    bool any = false;
    for (UserNotice& n : state.notices.userNotices) {
        // An entry in state 1 is still being filled: its id and name may not be read yet.
        if (n.state.load() != 2) continue;
        any = true;
        const NoticeText& t = kNotices[n.id];
        const std::string text = std::string(t.text) + n.user;
        state.gui->messageBox(text.c_str(), t.caption, t.icon);
        n.state.store(0);  // free once dismissed: raises meanwhile are this same showing
    }
    return any;
}

}  // namespace

void raiseNotice(ServerState& state, NoticeId id) {
    // The exchange picks out the raise that turned 0 into 1; later ones find 1 and post no second
    // wake-up.
    if (state.notices.pending[id].exchange(1) == 0) state.gui->wakeForNotices();
}

void raiseUserNotice(ServerState& state, NoticeId id, const char* user) {
    UserNotice* free = nullptr;
    for (UserNotice& n : state.notices.userNotices) {
        const std::int32_t s = n.state.load();
        if (s == 2 && n.id == id && std::strncmp(n.user, user, sizeof n.user - 1) == 0) return;
        if (s == 0 && free == nullptr) free = &n;
    }
    // Starts at the first entry seen free and moves on when another raiser claims it first. With
    // no free entry left, the notice is dropped.
    for (; free != nullptr && free < std::end(state.notices.userNotices); ++free) {
        std::int32_t expected = 0;
        if (!free->state.compare_exchange_strong(expected, 1)) continue;  // another raiser's
        free->id = id;
        std::strncpy(free->user, user, sizeof free->user - 1);
        free->user[sizeof free->user - 1] = '\0';
        // Stored last, since state 2 is what lets the GUI thread read the id and the name.
        free->state.store(2);
        state.gui->wakeForNotices();
        return;
    }
}

void showPendingNotices(ServerState& state) {
    // Woken for them too; carried out even while a notice is on screen.
    runQueuedScenarioActions(state);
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
        if (showUserNotices(state)) any = true;
    }
    board.showing = false;
}
