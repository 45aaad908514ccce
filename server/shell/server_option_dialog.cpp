// The Server Option dialog: slot count, the four access limits and "Watch every user".
#include "shell/server_option_dialog.h"

#include "alerts/alert_limits.h"
#include "alerts/alerts.h"
#include "base/display_text.h"
#include "platform/files.h"
#include "resource.h"
#include "shell/slots/server_state.h"

void ServerOptionDialog::onInit(DialogPort& port) {
    // The label takes 20 characters and the number at least 8, so a count of 64 gives 28; even the
    // longest int, 11 characters, just fits the 31 that formatNumber can return.
    port.setText(IDC_MAX_SLOTS_LABEL,
                 formatNumber("MAX Number of User: %8d", state_.slots.slotCount));
    const AccessLimits& limits = state_.accessLimits;
    // Left-aligned and padded to 8: a limit of 500 is shown as "500" and five blanks, and an
    // unedited field goes back through readNumber on OK.
    port.setText(IDC_MAX_RATE, formatNumber("%-8d", limits.maxRate.load()));
    port.setText(IDC_MAX_BUFFER, formatNumber("%-8d", limits.maxBufferKB.load()));
    port.setText(IDC_MIN_RATE, formatNumber("%-8d", limits.minRate.load()));
    port.setText(IDC_MIN_BUFFER, formatNumber("%-8d", limits.minBufferKB.load()));
    // Read without setLock, since the GUI thread alone writes setLimits.
    port.setChecked(IDC_SO_WATCH_EVERY_USER, state_.alerts.setLimits.watchEveryUser);
}

bool ServerOptionDialog::onCommand(DialogPort& port, int commandId, int) {
    // OK is the only way out; the close box does nothing.
    if (commandId != kOkCommandId) return false;
    AccessLimits& limits = state_.accessLimits;
    // Each limit is an atomic of its own, so the four take effect one after another, not as a set.
    limits.minRate.store(readNumber(port.getText(IDC_MIN_RATE)));
    limits.maxRate.store(readNumber(port.getText(IDC_MAX_RATE)));
    limits.minBufferKB.store(readNumber(port.getText(IDC_MIN_BUFFER)));
    limits.maxBufferKB.store(readNumber(port.getText(IDC_MAX_BUFFER)));
    const bool watch = port.isChecked(IDC_SO_WATCH_EVERY_USER);
    // An unchanged box leaves Alerts.txt untouched, so a damaged file is not overwritten by a mere
    // OK.
    if (watch != state_.alerts.setLimits.watchEveryUser) {
        // In force at once, and kept in Alerts.txt for the next start.
        AlertLimits alertLimits = state_.alerts.setLimits;
        // Only this field differs from the copy, so the other limits are set and saved as they
        // were.
        alertLimits.watchEveryUser = watch;
        setAlertLimits(state_.alerts, alertLimits);
        // A separate flag from the one in the limits; both must change together.
        state_.views.watchEveryUser.store(watch ? kOn : kOff);
        const std::string path = state_.serverDir + files::pathSeparator() + kAlertLimitsFile;
        if (!saveAlertLimits(path, alertLimits))
            port.messageBox(
                "Alerts.txt could not be written: the choice is in force until the server stops, "
                "and the file keeps the one before",
                "Error", MessageIcon::Error);
    }
    port.close();
    return true;
}

void openServerOption(DialogOwner& owner, ServerState& state) {
    openOnce<ServerOptionDialog>(owner, state.dialogs.serverOption, IDD_SERVER_OPTION, state);
}
