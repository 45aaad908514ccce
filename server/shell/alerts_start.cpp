// startAlerts.
#include "shell/alerts_start.h"

#include <string>

#include "alerts/alert_limits.h"
#include "intake/notices.h"
#include "platform/files.h"
#include "shell/slots/server_state.h"

void startAlerts(ServerState& state) {
    const char sep = files::pathSeparator();
    AlertBoard& board = state.alerts;
    std::string text;
    // Far beyond any real limits file; a bigger one is taken as damaged.
    constexpr std::size_t kMaxBytes = 65536;
    const bool read = files::readWholeFile(state.serverDir + sep + kAlertLimitsFile, kMaxBytes,
                                           text) == files::FileRead::Read;
    if (!read || !parseAlertLimits(text, board.limits)) {
        board.limits = AlertLimits{};
        raiseNotice(state, kNoticeAlertLimits);
    }
    board.log.open((state.serverDir + sep + "UserData" + sep + "alerts.log").c_str());
    board.ready.store(1, std::memory_order_release);
}
