// The Server Option dialog: slot count and the four access limits.
#include "shell/server_option_dialog.h"

#include <cstdint>
#include <cstdlib>

#include "resource.h"
#include "shell/display_text.h"
#include "shell/server_state.h"

namespace {

// atoi's reading (blanks, sign, digits up to the first other character, none gives 0), kept
// within 32 bits where atoi itself would be undefined.
std::int32_t readNumber(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
}

}  // namespace

void ServerOptionDialog::onInit(DialogPort& port) {
    port.setText(IDC_MAX_SLOTS_LABEL,
                 formatNumber("MAX Number of User: %8d", state_.slots.slotCount));
    const AccessLimits& limits = state_.accessLimits;
    port.setText(IDC_MAX_RATE, formatNumber("%-8d", limits.maxRate.load()));
    port.setText(IDC_MAX_BUFFER, formatNumber("%-8d", limits.maxBufferKB.load()));
    port.setText(IDC_MIN_RATE, formatNumber("%-8d", limits.minRate.load()));
    port.setText(IDC_MIN_BUFFER, formatNumber("%-8d", limits.minBufferKB.load()));
}

bool ServerOptionDialog::onCommand(DialogPort& port, int commandId, int) {
    // OK is the only way out; the close box does nothing.
    if (commandId != kOkCommandId) return false;
    AccessLimits& limits = state_.accessLimits;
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
