// "Special Var Options": reading the reference point.
#include "recorder/reference_position_dialog.h"

#include "recorder/number_reading.h"
#include "resource.h"
#include "shell/slots/server_state.h"

bool ReferencePositionDialog::onCommand(DialogPort& port, int commandId, int) {
    if (commandId != kOkCommandId) return false;
    SlotTable& slots = state_.slots;
    const int i = slots.selectedSlot.load();
    if (slots.isAllocated(i)) {
        ReferencePosition ref;
        ref.latitude = readDecimalNumber(port.getText(IDC_SV_LATITUDE));
        ref.longitude = readDecimalNumber(port.getText(IDC_SV_LONGITUDE));
        ref.altitude = readDecimalNumber(port.getText(IDC_SV_ALTITUDE));
        ref.heading = readDecimalNumber(port.getText(IDC_SV_HEADING));
        // Whole, under the lock the log lines copy it under: no line mixes two points.
        UserSlot& s = slots.slot(i);
        SpinGuard guard(s.formatLock);
        s.referencePosition = ref;
    }
    port.close();
    return true;
}

void openSpecialVarOptions(DialogOwner& owner, ServerState& state) {
    openOnce<ReferencePositionDialog>(owner, state.dialogs.specialVarOptions, IDD_SPECIAL_VAR,
                                      state);
}
