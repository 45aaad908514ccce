// "Set var prec": showing and setting the format of one list position.
#include "recorder/var_precision_dialog.h"

#include "base/display_text.h"
#include "base/spin_lock.h"
#include "recorder/number_reading.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "shell/slots/var_format.h"

// Shows and edits the output format of one position of a variable list at a time. The row selected
// in the positions list is also the index into the format table, so the texts must stand in the
// table's order. The table is looked up again through `table_` at each command instead of being
// kept, so a command works on whichever table is current then. Showing only fills the controls;
// nothing is stored until "Set".
void VarPrecisionDialog::onInit(DialogPort& port) {
    for (const std::string& text : positions_) port.listAdd(IDC_VP_POSITIONS, text);
}

bool VarPrecisionDialog::onCommand(DialogPort& port, int commandId, int) {
    switch (commandId) {
        case IDC_VP_POSITIONS:
            showFormat(port);
            return true;
        case IDC_VP_SET:
            setFormat(port);
            return true;
        case kOkCommandId:
            port.close();
            return true;
        default:
            return false;
    }
}

void VarPrecisionDialog::showFormat(DialogPort& port) {
    const int k = port.listSelection(IDC_VP_POSITIONS);
    // Only this thread writes the table, so it reads it without the lock.
    VarFormat* formats = table_().formats;
    // Negative when no row is selected; the controls then keep what they show.
    if (k < 0 || formats == nullptr) return;
    const VarFormat& f = formats[k];
    if (f.isSet == 1) {
        port.setText(IDC_VP_PRECISION, formatNumber("%3d", f.precision));
        port.setChecked(IDC_VP_NORMAL, f.normalNotation == 1);
        // Any value but 1 counts as scientific, so one of the two buttons is checked, never both.
        port.setChecked(IDC_VP_SCIENTIFIC, f.normalNotation != 1);
        port.setChecked(IDC_VP_SIMPLE_READ, f.simpleRead != 0);
    } else {
        // The defaults: fixed-point with 6 digits, no conversion.
        port.setText(IDC_VP_PRECISION, "6");
        port.setChecked(IDC_VP_NORMAL, true);
        port.setChecked(IDC_VP_SCIENTIFIC, false);
        port.setChecked(IDC_VP_SIMPLE_READ, false);
    }
}

void VarPrecisionDialog::setFormat(DialogPort& port) {
    const int k = port.listSelection(IDC_VP_POSITIONS);
    const FormatTableRef table = table_();
    if (k < 0 || table.formats == nullptr) return;
    // Edited as a copy: with neither notation button checked, the position keeps its former
    // notation.
    VarFormat f = table.formats[k];
    // Kept to 16 bits, as the field is.
    f.precision = static_cast<std::int16_t>(readWholeNumber(port.getText(IDC_VP_PRECISION)));
    f.isSet = 1;
    if (port.isChecked(IDC_VP_SCIENTIFIC))
        f.normalNotation = 0;
    else if (port.isChecked(IDC_VP_NORMAL))
        f.normalNotation = 1;
    f.simpleRead = port.isChecked(IDC_VP_SIMPLE_READ) ? 1 : 0;
    // Taken only once the controls are read, so the lock covers a single assignment. A table with
    // formats must therefore come with a lock.
    SpinGuard guard(*table.lock);
    table.formats[k] = f;
}

void openVarPrecision(DialogOwner& owner, ServerState& state, std::vector<std::string> positions,
                      FormatTable table) {
    openOnce<VarPrecisionDialog>(owner, state.dialogs.varPrecision, IDD_VAR_PRECISION,
                                 std::move(positions), std::move(table));
}

void openVarPrecision(DialogPort& port, ServerState& state, int listId, FormatTable table) {
    std::vector<std::string> positions;
    // Item k becomes position k, which keeps the rows matched to the table's indices.
    for (int k = 0; k < port.listCount(listId); ++k)
        positions.push_back(port.listItemText(listId, k));
    openVarPrecision(port, state, std::move(positions), std::move(table));
}
