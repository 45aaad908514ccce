// The Flight recorder window: the variable list, the mode and conditions, Register's checks and
// sends, Stop register, and the window's three states.
#include "recorder/flight_recorder_dialog.h"

#include <cstdio>
#include <string>

#include "base/display_text.h"
#include "recorder/number_reading.h"
#include "recorder/preset_dialog.h"
#include "recorder/presets.h"
#include "recorder/recording_start.h"
#include "recorder/var_precision_dialog.h"
#include "recorder/variable_catalogue.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "shell/slots/var_format.h"

namespace {

// The six type buttons, in the order of their codes 1 to 6 (N, B, E, F, D, C).
constexpr int kTypeButtons[] = {IDC_FR_ADD_N, IDC_FR_ADD_B, IDC_FR_ADD_E,
                                IDC_FR_ADD_F, IDC_FR_ADD_D, IDC_FR_ADD_C};

// The controls of condition 1 and condition 2.
struct ConditionControls {
    // `var` is the button that takes the row selected in the Register list, `name` the box that
    // shows its name, and `activate` the tick that switches the condition on.
    int var, name, value, activate;
    int compare[3];  // ">", "<", "="
};
// The index here is the condition number c that the request's condition accessors take, and the
// position inside `compare` is the index into kCompareCodes, so the three orders must change
// together.
constexpr ConditionControls kConditions[2] = {
    {IDC_FR_COND1_VAR,
     IDC_FR_COND1_NAME,
     IDC_FR_COND1_VALUE,
     IDC_FR_ACTIVATE1,
     {IDC_FR_COND1_GREATER, IDC_FR_COND1_LESS, IDC_FR_COND1_EQUAL}},
    {IDC_FR_COND2_VAR,
     IDC_FR_COND2_NAME,
     IDC_FR_COND2_VALUE,
     IDC_FR_ACTIVATE2,
     {IDC_FR_COND2_GREATER, IDC_FR_COND2_LESS, IDC_FR_COND2_EQUAL}},
};
constexpr int kCompareCodes[3] = {2, 3, 1};  // the codes of ">", "<" and "="

// Register's numbers, read from the window's edits when their turn comes.
class EditInputs : public RecordingInputs {
  public:
    // Keeps a reference, so the port has to outlive the object; registerFlight makes it on its own
    // stack for one call.
    explicit EditInputs(DialogPort& port) : port_(port) {}
    std::int32_t delayMs() override { return readWholeNumber(port_.getText(IDC_FR_DELAY)); }
    std::int32_t measureCount() override { return readWholeNumber(port_.getText(IDC_FR_MEASURE)); }
    // Whole numbers: 12.5 is sent as 12.0.
    double conditionValue(int c) override {
        return readWholeNumber(port_.getText(kConditions[c].value));
    }

  private:
    DialogPort& port_;
};

}  // namespace

// Looked up by index on each call. slot_ is -1 until onInit has run, so nothing may call this
// earlier.
UserSlot& FlightRecorderDialog::slot() {
    return state_.slots.slot(slot_);
}

// The slot's own settings are loaded into the controls here; the views set by show() only decide
// what is enabled. When the slot cannot be registered the window closes before it touches the
// request.
void FlightRecorderDialog::onInit(DialogPort& port) {
    // The selection is taken once: the window stays with this user even if another one is selected
    // later.
    slot_ = state_.slots.selectedSlot.load();
    if (!registerSlotWindow(state_.slots, slot_, 0, kFlightRecorderEntry, *this, port.handle())) {
        port.close();
        return;
    }
    UserSlot& s = slot();
    RecordingRequest& r = s.recordingRequest;
    if (s.recordingActive.load() == kOn) {
        show(port, View::Recording);
    } else {
        // Outside a recording the window starts in Fix number whatever mode the request held, so
        // the button, the mode and the view are set together. During a recording the stored mode
        // is left alone.
        port.setChecked(IDC_FR_FIX_NUMBER, true);
        r.setMode(0);
        show(port, View::ReadyFixNumber);
    }
    VariableCatalogue::fill(port, IDC_FR_VAR_LIST);
    // Row k of the Register list stands for variable k of the request, and removing or picking a
    // row relies on that. An identifier without a name therefore still gets a row, an empty one.
    for (int k = 0; k < s.recordVarCount; ++k) {
        const char* name = VariableCatalogue::nameOfIdentifier(r.varId(k));
        port.listAdd(IDC_FR_REGISTER_LIST, name != nullptr ? name : "");
    }
    for (int c = 0; c < 2; ++c) {
        const ConditionControls& cc = kConditions[c];
        const char* name = VariableCatalogue::nameOfIdentifier(r.condVarId(c));
        // Identifier 0 counts as no variable chosen, so the name box stays blank even if the
        // catalogue has a name for it.
        if (r.condVarId(c) != 0 && name != nullptr) port.setText(cc.name, name);
        char value[kDisplayTextSize];
        // "%f" shows six decimals: a stored 12 appears as 12.000000.
        std::snprintf(value, sizeof value, "%f", r.condValue(c));
        port.setText(cc.value, value);
        if (r.condActive(c) == 1) port.setChecked(cc.activate, true);
        for (int k = 0; k < 3; ++k)
            if (r.condCompare(c) == kCompareCodes[k]) port.setChecked(cc.compare[k], true);
    }
    // The codes are 0 for NOT, 1 for OR and 2 for AND, the same ones onCommand and notClicked
    // store.
    if (r.logicOp() == 0) port.setChecked(IDC_FR_NOT, true);
    if (r.logicOp() == 1) port.setChecked(IDC_FR_OR, true);
    if (r.logicOp() == 2) port.setChecked(IDC_FR_AND, true);
    port.setText(IDC_FR_DELAY, formatNumber("%d", r.delayMs()));
    port.setText(IDC_FR_MEASURE, formatNumber("%d", r.measureCount()));
}

// Sets the enabled state of the controls and the status text, but ticks nothing: the callers set
// the buttons and the request's mode themselves. The delay is open in both ready views, the
// measure count only in Fix number, and the condition controls only in Condition.
void FlightRecorderDialog::show(DialogPort& port, View view) {
    const bool ready = view != View::Recording;
    const bool condition = view == View::ReadyCondition;
    for (int id : {IDC_FR_VAR_LIST, IDC_FR_REGISTER_LIST, IDC_FR_REMOVE, IDC_FR_SET_PRECISION,
                   IDC_FR_FIX_NUMBER, IDC_FR_CONDITION, IDC_FR_DEBRIEF_PRESET, IDC_FR_LOAD_PRESET})
        port.setEnabled(id, ready);
    for (int id : kTypeButtons) port.setEnabled(id, ready);
    port.setEnabled(IDC_FR_DELAY, ready);
    port.setReadOnly(IDC_FR_DELAY, !ready);
    const bool measure = view == View::ReadyFixNumber;
    port.setEnabled(IDC_FR_MEASURE, measure);
    port.setReadOnly(IDC_FR_MEASURE, !measure);
    for (const ConditionControls& cc : kConditions) {
        for (int id : cc.compare) port.setEnabled(id, condition);
        port.setEnabled(cc.activate, condition);
        port.setEnabled(cc.var, condition);
        port.setEnabled(cc.name, condition);
        port.setEnabled(cc.value, condition);
        port.setReadOnly(cc.value, !condition);
    }
    port.setEnabled(IDC_FR_NOT, condition);
    // Reads the NOT box as it is now, so a caller that changes that tick has to do it before
    // calling show().
    const bool logic = condition && !port.isChecked(IDC_FR_NOT);
    port.setEnabled(IDC_FR_AND, logic);
    port.setEnabled(IDC_FR_OR, logic);
    port.setText(IDC_FR_STATUS, ready ? "READY TO REGISTER" : "REGISTERING THE FLIGHT");
}

// The controls that come in groups are matched against their tables first, the single ones in the
// switch. False tells the caller that the command was not one of this window's.
bool FlightRecorderDialog::onCommand(DialogPort& port, int commandId, int) {
    RecordingRequest& r = slot().recordingRequest;
    for (int k = 0; k < 6; ++k) {
        if (commandId == kTypeButtons[k]) {
            // The position in the table plus one is the type code: the third button, E, gives 3.
            addVariable(port, k + 1);
            return true;
        }
    }
    for (int c = 0; c < 2; ++c) {
        const ConditionControls& cc = kConditions[c];
        if (commandId == cc.var) {
            pickConditionVariable(port, c);
            return true;
        }
        if (commandId == cc.activate) {
            r.setCondActive(c, port.isChecked(cc.activate) ? 1 : 0);
            return true;
        }
        for (int k = 0; k < 3; ++k) {
            if (commandId == cc.compare[k]) {
                // Stores the code, not the position: "<" is at position 1 and is stored as 3.
                r.setCondCompare(c, kCompareCodes[k]);
                return true;
            }
        }
    }
    switch (commandId) {
        case IDC_FR_REMOVE:
            removeVariable(port);
            return true;
        case IDC_FR_SET_PRECISION:
            openPrecision(port);
            return true;
        case IDC_FR_FIX_NUMBER:
            // Mode 0 is Fix number and mode 1 is Condition; the view has to follow the mode in
            // both cases.
            r.setMode(0);
            show(port, View::ReadyFixNumber);
            return true;
        case IDC_FR_CONDITION:
            r.setMode(1);
            show(port, View::ReadyCondition);
            return true;
        case IDC_FR_NOT:
            notClicked(port);
            return true;
        case IDC_FR_OR:
            r.setLogicOp(1);
            return true;
        case IDC_FR_AND:
            r.setLogicOp(2);
            return true;
        case IDC_FR_REGISTER:
            registerFlight(port);
            return true;
        case IDC_FR_STOP:
            stopRegister(port);
            return true;
        case IDC_FR_CLOSE:
            close(port);
            return true;
        case IDC_FR_DEBRIEF_PRESET:
            showPreset(port, debriefPreset());
            return true;
        case IDC_FR_LOAD_PRESET:
            loadPreset(port);
            return true;
        case IDC_FR_SAVE_PRESET:
            openSavePreset(port, state_, slot_);
            return true;
        default:
            return false;
    }
}

// Appends the chosen catalogue row to the request and to the Register list, at the same position
// in both.
void FlightRecorderDialog::addVariable(DialogPort& port, int code) {
    UserSlot& s = slot();
    // The present count goes along with the request for a row; a negative answer leaves the list
    // as it was.
    const int row = chooseCatalogueRow(port, state_, IDC_FR_VAR_LIST, s.recordVarCount);
    if (row < 0) return;
    const int id = VariableCatalogue::identifierOfRow(row);
    // Negative identifiers are the special ones. Their type byte replaces the button's code, so
    // all six buttons add the same entry for such a row.
    if (id < 0) code = kSpecialTypeByte;
    s.recordingRequest.setVar(s.recordVarCount, static_cast<std::int16_t>(id),
                              static_cast<std::uint8_t>(code));
    // The old count was the index of the new entry, so it rises only after setVar.
    ++s.recordVarCount;
    port.listAdd(IDC_FR_REGISTER_LIST, VariableCatalogue::rowText(row));
}

// Passes on a function instead of the table itself, so that the slot is looked up and checked when
// the table is wanted. The formats travel with their lock because the log writer copies them under
// it for each line.
void FlightRecorderDialog::openPrecision(DialogPort& port) {
    ServerState& state = state_;
    openVarPrecision(port, state_, IDC_FR_REGISTER_LIST, [&state]() -> FormatTableRef {
        const int i = state.slots.selectedSlot.load();
        // An empty reference stands for a user who is gone.
        if (!state.slots.isAllocated(i)) return {};
        UserSlot& s = state.slots.slot(i);
        return {s.recordFormats, &s.formatLock};
    });
}

// The row and the request's entry go together, which keeps the two numberings equal. removeVar
// needs the count from before the removal, so the decrement comes last.
void FlightRecorderDialog::removeVariable(DialogPort& port) {
    UserSlot& s = slot();
    const int k = port.listSelection(IDC_FR_REGISTER_LIST);
    if (k < 0) return;
    port.listDelete(IDC_FR_REGISTER_LIST, k);
    s.recordingRequest.removeVar(k, s.recordVarCount);
    --s.recordVarCount;
}

// The variable comes from the Register list, not from the catalogue list, so a condition can only
// be given a variable that has been added for recording. Without a selection the condition keeps
// its old one.
void FlightRecorderDialog::pickConditionVariable(DialogPort& port, int c) {
    UserSlot& s = slot();
    const int k = port.listSelection(IDC_FR_REGISTER_LIST);
    if (k < 0) return;
    RecordingRequest& r = s.recordingRequest;
    // The code as a signed byte: the special code 255 becomes -1.
    r.setCondVar(c, r.varId(k), static_cast<std::int8_t>(r.varType(k)));
    port.setText(kConditions[c].name, port.listItemText(IDC_FR_REGISTER_LIST, k));
}

// AND and OR are usable only while NOT is off. Clearing NOT brings back the operator whose button
// is still ticked, OR as 1 or AND as 2; with neither ticked the code stays 0.
void FlightRecorderDialog::notClicked(DialogPort& port) {
    RecordingRequest& r = slot().recordingRequest;
    const bool notChecked = port.isChecked(IDC_FR_NOT);
    port.setEnabled(IDC_FR_AND, !notChecked);
    port.setEnabled(IDC_FR_OR, !notChecked);
    if (notChecked)
        r.setLogicOp(0);
    else
        r.setLogicOp(port.isChecked(IDC_FR_OR) ? 1 : port.isChecked(IDC_FR_AND) ? 2 : 0);
}

void FlightRecorderDialog::registerFlight(DialogPort& port) {
    // The user's other windows close first, also when the request is then refused.
    closeSlotWindows(state_.slots, *state_.gui, slot_, kLastLiveEntry, kFirstLiveEntry);
    // The edits are read through this object during startRecording, so it has to live until that
    // call returns.
    EditInputs inputs(port);
    const RecordingStart result = startRecording(state_, slot_, inputs);
    if (result == RecordingStart::Started) {
        show(port, View::Recording);
        return;
    }
    // After a refusal the view is not changed, so the operator can correct the entries and
    // register again.
    const RecordingMessage m = recordingStartMessage(result);
    port.messageBox(m.text, m.caption, m.icon);
}

// A recording that ends here returns the window to Ready at once. Otherwise the controls keep
// their state, and onRecordingEnded restores them when the client reports the end.
void FlightRecorderDialog::stopRegister(DialogPort& port) {
    const RecordingStop result = stopRecording(state_, slot_, false);
    if (result == RecordingStop::EndedHere) {
        showReady(port);
        return;
    }
    // Set ahead of the message box, so the status already shows while the box is open. A result
    // without a text brings up no box.
    port.setText(IDC_FR_STATUS, "CLOSING REGISTER");
    const RecordingMessage m = recordingStopMessage(result);
    if (m.text != nullptr) port.messageBox(m.text, m.caption, m.icon);
}

void FlightRecorderDialog::showPreset(DialogPort& port, const Preset& preset) {
    UserSlot& s = slot();
    // The slot is changed first, because the list below is rebuilt from the slot's variables and
    // count.
    applyPreset(preset, s);
    port.listReset(IDC_FR_REGISTER_LIST);
    for (int k = 0; k < s.recordVarCount; ++k) {
        const char* name = VariableCatalogue::nameOfIdentifier(s.recordingRequest.varId(k));
        port.listAdd(IDC_FR_REGISTER_LIST, name != nullptr ? name : "");
    }
    port.setText(IDC_FR_DELAY, formatNumber("%d", preset.delayMs));
    port.setText(IDC_FR_MEASURE, formatNumber("%d", preset.measureCount));
    port.setChecked(IDC_FR_CONDITION, false);
    port.setChecked(IDC_FR_FIX_NUMBER, true);
    show(port, View::ReadyFixNumber);
}

void FlightRecorderDialog::loadPreset(DialogPort& port) {
    Preset preset;
    // When no preset is chosen, neither the slot nor the window changes.
    if (choosePreset(port, state_.serverDir, preset)) showPreset(port, preset);
}

void FlightRecorderDialog::close(DialogPort& port) {
    RecordingRequest& r = slot().recordingRequest;
    // The delay and the measure count are copied from the edits into the request before the window
    // goes, so onInit can show them at the next opening.
    r.setDelayMs(readWholeNumber(port.getText(IDC_FR_DELAY)));
    r.setMeasureCount(readWholeNumber(port.getText(IDC_FR_MEASURE)));
    port.close();
}

bool FlightRecorderDialog::onRecordingEnded(DialogPort& port, int slot) {
    if (slot != slot_) return true;  // another user's recording: this window does not show it
    showReady(port);
    return true;
}

// Shared by a stop that ends here and by the client's own end of the recording. The two mode
// buttons, the request's mode and the view are set as one, so they agree afterwards.
void FlightRecorderDialog::showReady(DialogPort& port) {
    port.setChecked(IDC_FR_FIX_NUMBER, true);
    port.setChecked(IDC_FR_CONDITION, false);
    slot().recordingRequest.setMode(0);
    show(port, View::ReadyFixNumber);
}

void openFlightRecorder(DialogOwner& owner, ServerState& state) {
    openOnce<FlightRecorderDialog>(owner, state.dialogs.flightRecorder, IDD_FLIGHT_RECORDER, state);
}
