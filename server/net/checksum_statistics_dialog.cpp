// The Checksum Statistics dialog: commErrorBytes as it was when the dialog opened; "OK" closes it.
#include "net/checksum_statistics_dialog.h"

#include <cstdio>

#include "resource.h"
#include "shell/server_state.h"

void ChecksumStatisticsDialog::onInit(DialogPort& port) {
    char text[32];
    std::snprintf(text, sizeof text, "%8d", static_cast<int>(state_.commErrorBytes.load()));
    port.setText(IDC_CHECKSUM_VALUE, text);
}

bool ChecksumStatisticsDialog::onCommand(DialogPort& port, int commandId) {
    if (commandId != 1) return false;
    port.close();
    return true;
}

void ChecksumStatisticsDialog::onDestroy() {
    state_.dialogs.checksumStatistics.store(0);
}
