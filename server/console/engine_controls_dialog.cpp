// The Engine controls dialog: its buttons turned into engine orders, and acknowledgements shown.
#include "console/engine_controls_dialog.h"

#include "console/engine_acknowledgement.h"
#include "console/send_engine_command.h"
#include "resource.h"
#include "shell/slots/forcing_table.h"
#include "shell/slots/server_state.h"

namespace {

struct OrderButton {
    int id;
    int target;
    EngineAction action;
};

constexpr OrderButton kOrderButtons[] = {
    {IDC_EC_FAIL_1, 1, EngineAction::Fail},
    {IDC_EC_FAIL_2, 2, EngineAction::Fail},
    {IDC_EC_FAIL_3, 3, EngineAction::Fail},
    {IDC_EC_FAIL_4, 4, EngineAction::Fail},
    {IDC_EC_UNFAIL_1, 1, EngineAction::Unfail},
    {IDC_EC_UNFAIL_2, 2, EngineAction::Unfail},
    {IDC_EC_UNFAIL_3, 3, EngineAction::Unfail},
    {IDC_EC_UNFAIL_4, 4, EngineAction::Unfail},
    {IDC_EC_VALVE_OPEN_1, 1, EngineAction::OpenValve},
    {IDC_EC_VALVE_OPEN_2, 2, EngineAction::OpenValve},
    {IDC_EC_VALVE_OPEN_3, 3, EngineAction::OpenValve},
    {IDC_EC_VALVE_OPEN_4, 4, EngineAction::OpenValve},
    {IDC_EC_VALVE_CLOSE_1, 1, EngineAction::CloseValve},
    {IDC_EC_VALVE_CLOSE_2, 2, EngineAction::CloseValve},
    {IDC_EC_VALVE_CLOSE_3, 3, EngineAction::CloseValve},
    {IDC_EC_VALVE_CLOSE_4, 4, EngineAction::CloseValve},
    {IDC_EC_START_1, 1, EngineAction::Start},
    {IDC_EC_START_2, 2, EngineAction::Start},
    {IDC_EC_START_3, 3, EngineAction::Start},
    {IDC_EC_START_4, 4, EngineAction::Start},
    {IDC_EC_AUTO_START, kAllEngines, EngineAction::Fail},  // "engt" carries action 0
};

const OrderButton* orderButton(int id) {
    for (const OrderButton& b : kOrderButtons)
        if (b.id == id) return &b;
    return nullptr;
}

// The first checked of Set, Force, Unforce. They are one group of automatic radio buttons and Set
// is checked at opening, so one of them always is.
CommandMode checkedMode(const DialogPort& port) {
    if (port.isChecked(IDC_EC_SET)) return CommandMode::Set;
    if (port.isChecked(IDC_EC_FORCE)) return CommandMode::Force;
    if (port.isChecked(IDC_EC_UNFORCE)) return CommandMode::Unforce;
    return CommandMode::Set;
}

// What a status text shows at opening for a forcing the client still holds (a Force sent and
// not yet released): the button whose forcing it is, the one to press with Unforce.
struct HeldForcing {
    std::int32_t (ForcingTable::*flags)[4];
    int firstStatusId;
    const char* text;
};

constexpr HeldForcing kHeldForcings[] = {
    {&ForcingTable::failForced, IDC_EC_ENGINE_STATUS_1, "Forcing held (Fail)"},
    {&ForcingTable::unfailForced, IDC_EC_ENGINE_STATUS_1, "Forcing held (Unfail)"},
    {&ForcingTable::openForced, IDC_EC_VALVE_STATUS_1, "Forcing held (Open)"},
    {&ForcingTable::closeForced, IDC_EC_VALVE_STATUS_1, "Forcing held (Close)"},
};

void showHeldForcings(DialogPort& port, const ForcingTable& table) {
    for (const HeldForcing& held : kHeldForcings) {
        for (int i = 0; i < 4; ++i)
            if ((table.*held.flags)[i] != 0) port.setText(held.firstStatusId + i, held.text);
    }
}

}  // namespace

void EngineControlsDialog::onInit(DialogPort& port) {
    slot_ = state_.slots.selectedSlot.load();
    if (!registerSlotWindow(state_.slots, slot_, 0, kEngineControlsEntry, *this, port.handle())) {
        port.close();
        return;
    }
    port.setChecked(IDC_EC_SET, true);
    port.setChecked(IDC_EC_FORCE, false);
    port.setChecked(IDC_EC_UNFORCE, false);
    // The forcings outlive the console: without this a held one would show only as a refusal.
    showHeldForcings(port, state_.slots.slot(slot_).forcing);
}

bool EngineControlsDialog::onCommand(DialogPort& port, int commandId, int) {
    if (commandId == kCloseCommandId) {
        port.close();
        return true;
    }
    const OrderButton* button = orderButton(commandId);
    if (button == nullptr) return false;
    // Starts go out as Set whatever is checked (makeEngineCommand sees to it).
    const EngineOrder order{button->target, button->action, checkedMode(port)};
    const EngineSendOutcome out = sendEngineCommand(state_.slots.slot(slot_), order);
    if (out.result == EngineSendResult::Sent) {
        port.setText(out.statusId, out.waitText);
    } else {
        const EngineSendMessage m = engineSendMessage(out.result);
        port.messageBox(m.text, m.caption, m.icon);
    }
    return true;
}

bool EngineControlsDialog::onSlotNotify(DialogPort& port, std::uintptr_t, std::intptr_t lParam) {
    // The intake sends this synchronously from the connection thread, and a release closes this
    // window before it frees the record, so the forcing table is the GUI thread's alone here.
    const auto ack = applyEngineAcknowledgement(state_.slots.slot(slot_).forcing, lParam);
    if (ack) port.setText(ack->statusId, ack->text);
    return true;
}

void openEngineControls(DialogOwner& owner, ServerState& state) {
    // Entry 4 is the console's kind handle: one console per user, and it belongs to the selected
    // one while the launcher exists.
    UserSlot& s = state.slots.slot(state.slots.selectedSlot.load());
    openOnce<EngineControlsDialog>(owner, s.windows[kEngineControlsEntry], IDD_ENGINE_CONTROLS,
                                   state);
}
