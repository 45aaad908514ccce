// The Navigation view: registration while open, and the refresh of its controls from the user's
// navSnapshot.
#include "views/navigation_view.h"

#include "resource.h"
#include "shell/server_state.h"
#include "views/navigation_format.h"

void NavigationView::onInit(DialogPort& port) {
    slot_ = state_.slots.selectedSlot.load();
    if (!registerSlotWindow(state_.slots, slot_, 0, kNavigationViewEntry, *this, port.handle())) {
        port.close();
        return;
    }
    // Raised last, so that the first answer to "navi" finds the window registered.
    state_.views.navigationViewOpen.store(1);
}

bool NavigationView::onCommand(DialogPort& port, int commandId, int) {
    if (commandId != kCloseCommandId) return false;
    port.close();
    return true;
}

bool NavigationView::onSnapshotReady(DialogPort& port) {
    // The connection thread waits in its send while this runs, so the snapshot is whole, and a
    // release would close this window before freeing the record.
    const NavTexts texts = formatNavigation(state_.slots.slot(slot_).snapshots.navSnapshot,
                                            port.getText(IDC_NAV_WEEK_DAY));
    for (const NavText& t : texts) port.setText(t.controlId, t.text);
    return true;
}

void NavigationView::onDestroy() {
    state_.views.navigationViewOpen.store(0);
}

void openNavigationView(DialogOwner& owner, ServerState& state) {
    openOnce<NavigationView>(owner, state.dialogs.navigationView, IDD_NAVIGATION, state);
}
