// The About box: any command clears its handle and destroys it.
#include "shell/about_dialog.h"

#include "shell/server_state.h"

bool AboutDialog::onCommand(DialogPort& port, int commandId) {
    (void)commandId;
    port.close();
    return true;
}

void AboutDialog::onDestroy() {
    state_.dialogs.about.store(0);
}
