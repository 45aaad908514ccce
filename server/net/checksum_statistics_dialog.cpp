// The Checksum Statistics dialog: commErrorBytes as it was when the dialog opened; "OK" closes it.
#include "net/checksum_statistics_dialog.h"

#include "resource.h"
#include "shell/display_text.h"
#include "shell/server_state.h"

void ChecksumStatisticsDialog::onInit(DialogPort& port) {
    port.setText(IDC_CHECKSUM_VALUE, formatNumber("%8d", state_.commErrorBytes.load()));
}

bool ChecksumStatisticsDialog::onCommand(DialogPort& port, int commandId) {
    if (commandId != 1) return false;
    port.close();
    return true;
}

void ChecksumStatisticsDialog::onDestroy() {
    state_.dialogs.checksumStatistics.store(0);
}
