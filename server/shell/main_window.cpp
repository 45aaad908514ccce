// The main window's commands: the User Manager button and the menu.
#include "shell/main_window.h"

#include "net/user_manager_dialog.h"
#include "resource.h"
#include "shell/about_dialog.h"
#include "shell/server_option_dialog.h"
#include "shell/server_state.h"

namespace {

// Opens a dialog kind unless it is already open.
template <typename Logic, typename... Args>
void openOnce(std::atomic<WindowHandle>& handle, MainWindowPort& window, int resourceId,
              Args&&... args) {
    if (handle.load() != 0) return;
    handle.store(window.openDialog(resourceId, new Logic(std::forward<Args>(args)...)));
}

}  // namespace

void mainWindowCommand(ServerState& state, MainWindowPort& window, int commandId) {
    switch (commandId) {
        case IDC_USER_MANAGER: {
            const int row = window.selectedRow();
            if (row < 0 || state.dialogs.userManager.load() != 0) return;
            const int slot = slotForListRow(state.slots, row);
            if (slot < 0) return;
            state.slots.selectedSlot.store(slot);
            openOnce<UserManagerDialog>(state.dialogs.userManager, window, IDD_USER_MANAGER, state,
                                        slot);
            return;
        }
        case ID_FILE_CLOSE:
            window.quit(0);
            return;
        case ID_ABOUT:
            openOnce<AboutDialog>(state.dialogs.about, window, IDD_ABOUT, state);
            return;
        case ID_SERVER_OPTION:
            openOnce<ServerOptionDialog>(state.dialogs.serverOption, window, IDD_SERVER_OPTION,
                                         state);
            return;
        default:  // "Radar", "Graph" and everything else trigger nothing
            return;
    }
}
