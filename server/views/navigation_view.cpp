// The Navigation view: registration while open, and the refresh of its controls from navSnapshot.
#include "views/navigation_view.h"

#include "resource.h"
#include "shell/server_state.h"
#include "views/navigation_format.h"

void NavigationView::onInit(DialogPort& port) {
    slot_ = state_.slots.selectedSlot.load();
    const WindowHandle window = port.handle();
    state_.slots.slot(slot_).windows[kNavigationViewEntry].store(window);
    state_.snapshots.navViewHandle.store(window);
    // Raised last, so that the first answer to "navi" finds the window registered.
    state_.views.navigationViewOpen.store(1);
}

bool NavigationView::onCommand(DialogPort& port, int commandId) {
    if (commandId != kCloseCommandId) return false;
    clearRegistrations();
    port.close();
    return true;
}

bool NavigationView::onPrivate(DialogPort& port, unsigned message, std::uintptr_t, std::intptr_t) {
    if (message != WM_SNAPSHOT_READY) return false;
    // The connection thread waits in its send while this runs, so the snapshot is whole.
    const NavTexts texts =
        formatNavigation(state_.snapshots.navSnapshot, port.getText(IDC_NAV_WEEK_DAY));
    for (const NavText& t : texts) port.setText(t.controlId, t.text);
    return true;
}

void NavigationView::onDestroy() {
    clearRegistrations();
}

void NavigationView::clearRegistrations() {
    state_.views.navigationViewOpen.store(0);
    // A release closes the window before it frees the record; the guard keeps a late destroy
    // from touching a freed one.
    if (state_.slots.isAllocated(slot_))
        state_.slots.slot(slot_).windows[kNavigationViewEntry].store(0);
    state_.dialogs.navigationView.store(0);
    state_.snapshots.navViewHandle.store(0);
}
