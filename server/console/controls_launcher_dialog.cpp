// The launcher of the engine console.
#include "console/controls_launcher_dialog.h"

#include "console/engine_controls_dialog.h"
#include "resource.h"
#include "shell/slots/server_state.h"

// Maps the launcher's two buttons to opening the engine console and closing itself, and reports
// any other command as not handled. The launcher's window handle is kept in the shared server
// state, through which openOnce works.
bool ControlsLauncherDialog::onCommand(DialogPort& port, int commandId, int) {
    switch (commandId) {
        case IDC_CO_ENGINE:
            openEngineControls(port, state_);
            return true;
        case IDC_CO_CLOSE:
            port.close();
            return true;
        default:
            return false;
    }
}

void openControlsLauncher(DialogOwner& owner, ServerState& state) {
    openOnce<ControlsLauncherDialog>(owner, state.dialogs.controlsOpen, IDD_CONTROLS_OPEN, state);
}
