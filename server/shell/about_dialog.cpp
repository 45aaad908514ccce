// The About box: any command destroys it.
#include "shell/about_dialog.h"

#include "resource.h"
#include "shell/slots/server_state.h"

bool AboutDialog::onCommand(DialogPort& port, int, int) {
    port.close();
    return true;
}

void openAbout(DialogOwner& owner, ServerState& state) {
    openOnce<AboutDialog>(owner, state.dialogs.about, IDD_ABOUT);
}
