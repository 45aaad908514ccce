// The Server Option dialog: slot count and the four access limits.
#include "shell/server_option_dialog.h"

#include "base/display_text.h"
#include "resource.h"
#include "shell/slots/server_state.h"

// Fills the dialog from the shared state and, on OK, writes the four limit fields back there. The
// slot count is shown but not read back. The limits are atomics, so each load or store stands
// alone and no lock is taken.
void ServerOptionDialog::onInit(DialogPort& port) {
    port.setText(IDC_MAX_SLOTS_LABEL,
                 formatNumber("MAX Number of User: %8d", state_.slots.slotCount));
    const AccessLimits& limits = state_.accessLimits;
    // Left-aligned and padded to eight characters: 500 appears as its three digits and five
    // spaces.
    port.setText(IDC_MAX_RATE, formatNumber("%-8d", limits.maxRate.load()));
    port.setText(IDC_MAX_BUFFER, formatNumber("%-8d", limits.maxBufferKB.load()));
    port.setText(IDC_MIN_RATE, formatNumber("%-8d", limits.minRate.load()));
    port.setText(IDC_MIN_BUFFER, formatNumber("%-8d", limits.minBufferKB.load()));
}

bool ServerOptionDialog::onCommand(DialogPort& port, int commandId, int) {
    // OK is the only way out; the close box does nothing.
    if (commandId != kOkCommandId) return false;
    AccessLimits& limits = state_.accessLimits;
    // All four are stored on OK, edited or not, and before port.close(), while the fields can
    // still be read.
    limits.minRate.store(readNumber(port.getText(IDC_MIN_RATE)));
    limits.maxRate.store(readNumber(port.getText(IDC_MAX_RATE)));
    limits.minBufferKB.store(readNumber(port.getText(IDC_MIN_BUFFER)));
    limits.maxBufferKB.store(readNumber(port.getText(IDC_MAX_BUFFER)));
    port.close();
    return true;
}

void openServerOption(DialogOwner& owner, ServerState& state) {
    openOnce<ServerOptionDialog>(owner, state.dialogs.serverOption, IDD_SERVER_OPTION, state);
}
