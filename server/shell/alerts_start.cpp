// startAlerts.
#include "shell/alerts_start.h"

#include <cstring>
#include <string>

#include "alerts/alert_limits.h"
#include "intake/notices.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "shell/slots/server_state.h"

void startAlerts(ServerState& state) {
    const char sep = files::pathSeparator();
    AlertBoard& board = state.alerts;
    const std::string path = state.serverDir + sep + kAlertLimitsFile;
    std::string text;
    // Far beyond any real limits file; a bigger one is taken as damaged.
    constexpr std::size_t kMaxBytes = 65536;
    const files::FileRead read = files::readWholeFile(path, kMaxBytes, text);
    if (read == files::FileRead::CannotOpen) {
        // Made with the defaults, for the operator to edit; the next start is then silent.
        board.limits = AlertLimits{};
        if (auto file = createOutputFile(path.c_str()))
            file->write(kDefaultAlertLimitsText, std::strlen(kDefaultAlertLimitsText));
    } else if (read != files::FileRead::Read || !parseAlertLimits(text, board.limits)) {
        board.limits = AlertLimits{};
        raiseNotice(state, kNoticeAlertLimitsDamaged);
    }
    // The dialog starts from the limits read here.
    board.setLimits = board.limits;
    state.views.watchEveryUser.store(board.limits.watchEveryUser ? kOn : kOff);
    // Appended to: the alerts of the runs before stay. A line that cannot be written (a full
    // disk) is lost alone: the next alert tries again.
    board.log.setRetrying(true);
    board.log.openForAppending((state.serverDir + sep + "UserData" + sep + "alerts.log").c_str());
    board.ready.store(1, std::memory_order_release);
}
