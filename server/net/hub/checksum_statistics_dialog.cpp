// The Checksum Statistics dialog: commErrorBytes as it was when the dialog opened; "OK" closes it.
#include "net/hub/checksum_statistics_dialog.h"

#include "base/display_text.h"
#include "resource.h"
#include "shell/slots/server_state.h"

void ChecksumStatisticsDialog::onInit(DialogPort& port) {
    port.setText(IDC_CHECKSUM_VALUE, formatNumber("%8d", state_.commErrorBytes.load()));
}

bool ChecksumStatisticsDialog::onCommand(DialogPort& port, int commandId, int) {
    if (commandId != kOkCommandId) return false;
    port.close();
    return true;
}

void openChecksumStatistics(DialogOwner& owner, ServerState& state) {
    openOnce<ChecksumStatisticsDialog>(owner, state.dialogs.checksumStatistics,
                                       IDD_CHECKSUM_STATISTICS, state);
}
