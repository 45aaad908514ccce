// The User Manager panel: the selected user's announced data, Go out, Delete and the dialogs it
// opens.
#include "net/hub/user_manager_dialog.h"

#include "alerts/alerts.h"
#include "base/display_text.h"
#include "console/controls_launcher_dialog.h"
#include "net/cycle/send_cycle.h"
#include "net/cycle/send_failure_messages.h"
#include "net/hub/checksum_statistics_dialog.h"
#include "recorder/flight_recorder_dialog.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "transition/transition_dialog.h"
#include "views/instrument_views.h"
#include "wire/tags.h"

void UserManagerDialog::onInit(DialogPort& port) {
    if (!registerSlotWindow(state_.slots, slot_, serial_, kUserManagerEntry, *this,
                            port.handle())) {
        port.close();
        return;
    }
    // From here a release closes this panel before it frees the record.
    const UserSlot& s = state_.slots.slot(slot_);
    port.setText(IDC_UM_CALLSIGN, s.callsign);
    // (bufferSize + 1) / 1024 in 32-bit arithmetic, rounding toward zero.
    const auto kb = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.bufferSize) + 1u) / 1024;
    port.setText(IDC_UM_BUFFER, formatNumber("%8d KB", kb));
    port.setText(IDC_UM_RATE, formatNumber("%8d B/s", s.transferRate));
    port.setText(IDC_UM_TYPE, s.userType);
    port.setText(IDC_UM_USER_DIR, s.userDir);
    port.setText(IDC_UM_PROC, "");
    port.setText(IDC_UM_STATUS, s.connState.load() == kConnected ? "CONNECTED" : "DISCONNECTED");
    port.setText(IDC_UM_MANUFACT, s.aircraftMaker);
    port.setText(IDC_UM_MODEL, s.aircraftModel);
    port.setText(IDC_UM_NUM_ENG, formatNumber("%1d", s.engineCount));
    port.setText(IDC_UM_TYPE_ENG, s.engineType);
}

bool UserManagerDialog::onCommand(DialogPort& port, int commandId, int) {
    switch (commandId) {
        case IDC_UM_GO_OUT:
            goOut(port);
            return true;
        case IDC_UM_DELETE:
            deleteUser(port);
            return true;
        case IDC_UM_CHECKSUM:
            openChecksumStatistics(port, state_);
            return true;
        case IDC_UM_FAILURES:
            openControlsLauncher(port, state_);
            return true;
        case IDC_UM_FLIGHT_RECORDER:
            openFlightRecorder(port, state_);
            return true;
        case IDC_UM_TRANSITION_LOAD:
            openTransition(port, state_);
            return true;
        case IDC_UM_CLOSE:
            port.close();
            return true;
        default: {
            // The instrument views' buttons.
            const InstrumentViewKind* view = instrumentViewForButton(commandId);
            if (view == nullptr) return false;
            openInstrumentView(port, state_, view->kind);
            return true;
        }
    }
}

void UserManagerDialog::goOut(DialogPort& port) {
    SlotTable& table = state_.slots;
    UserSlot& s = table.slot(slot_);
    if (s.connState.load() == kDisconnected) return;
    const SocketHandle socket = s.socket.load();
    // The entry goes in before anything is sent: the disconnect that follows "quit" may come at
    // once on the connection thread, and must find it.
    if (goOutFind(table, socket) < 0 && goOutAdd(table, socket) >= 0) {
        const SendResult result = sendInCycle(s, outbound::kQuit.text, kTagSize);
        // A failed send takes the entry out again before telling the operator, so that the
        // user's disconnect leaves the slot waiting for RESUME.
        if (result != SendResult::Sent) goOutRemove(table, socket);
        showSendFailure(port, SendPlace::UserManager, result);
    }
    port.close();
}

void UserManagerDialog::deleteUser(DialogPort& port) {
    SlotTable& table = state_.slots;
    GuiPort& gui = *state_.gui;
    const int slot = slot_;
    if (!beginDelete(table, slot)) {
        port.messageBox(
            "L' User is actually connected isn' t possible to free the slot, use GoOut if you "
            "want to exit the user",
            "Error", MessageIcon::Information);
        return;
    }
    endAlertsOf(state_.alerts, table.slot(slot), "quit");
    // The release closes this panel too (entry 0): nothing of this object is used after it.
    releaseSlot(table, gui, slot, ReleaseWay::Delete);
}

void openUserManager(DialogOwner& owner, ServerState& state, int slot, std::uint32_t serial) {
    openOnce<UserManagerDialog>(owner, state.dialogs.userManager, IDD_USER_MANAGER, state, slot,
                                serial);
}
