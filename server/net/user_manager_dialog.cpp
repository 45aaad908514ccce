// The User Manager panel: registered as the slot's first window, closed by "Close".
#include "net/user_manager_dialog.h"

#include "resource.h"
#include "shell/server_state.h"

void UserManagerDialog::onInit(DialogPort& port) {
    state_.slots.slot(slot_).windows[kUserManagerEntry].store(port.handle());
}

bool UserManagerDialog::onCommand(DialogPort& port, int commandId) {
    if (commandId != IDC_UM_CLOSE) return false;
    port.close();
    return true;
}

void UserManagerDialog::onDestroy() {
    if (state_.slots.isAllocated(slot_)) state_.slots.slot(slot_).windows[kUserManagerEntry].store(0);
    state_.dialogs.userManager.store(0);
}
