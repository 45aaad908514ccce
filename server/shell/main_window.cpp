// The main window's commands: the Radar and User Manager buttons and the menu (the Board among
// it).
#include "shell/main_window.h"

#include "board/board_view.h"
#include "graph/graph_view.h"
#include "net/hub/user_manager_dialog.h"
#include "radar/radar_view.h"
#include "resource.h"
#include "shell/about_dialog.h"
#include "shell/server_option_dialog.h"
#include "shell/slots/server_state.h"
#include "shell/startup.h"

void mainWindowCommand(ServerState& state, MainWindowPort& window, int commandId) {
    switch (commandId) {
        case IDC_USER_MANAGER: {
            const int row = window.selectedRow();
            // A non-zero handle means a User Manager is already open: the press is dropped here,
            // before selectedSlot can change under that dialog.
            if (row < 0 || state.dialogs.userManager.load() != 0) return;
            std::uint32_t serial = 0;
            // A list row is not a slot index, so it is translated first; the call also fills
            // serial, which goes to the dialog together with the slot. A negative slot ends the
            // command with nothing changed.
            const int slot = slotForListRow(state.slots, row, &serial);
            if (slot < 0) return;
            state.slots.selectedSlot.store(slot);
            openUserManager(window, state, slot, serial);
            return;
        }
        case IDC_RADAR:
            openRadar(window, state);
            return;
        case ID_FILE_BOARD:
            openBoard(window, state);
            return;
        case ID_FILE_GRAPH:
            openGraph(window, state);
            return;
        case ID_FILE_CLOSE:
            // Has to come before quit, which ends the message loop without the destroy steps, so
            // no later window teardown can be relied on to end the alerts.
            endAlertsAtStop(state);
            window.quit(0);
            return;
        case ID_ABOUT:
            openAbout(window, state);
            return;
        case ID_SERVER_OPTION:
            openServerOption(window, state);
            return;
        default:  // everything else triggers nothing
            return;
    }
}
