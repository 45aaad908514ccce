// The Transition window: Open, zone paging, the action lists, the commands and the texts of the
// client's notices.
#include "transition/transition_dialog.h"

#include <cstring>
#include <string>

#include "base/display_text.h"
#include "recorder/var_precision_dialog.h"
#include "recorder/variable_catalogue.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "transition/scenario_file.h"
#include "transition/transition_commands.h"
#include "transition/transition_notices.h"
#include "transition/zone_file.h"

namespace {

// The six type buttons, in the order of their codes 1 to 6 (N, B, E, F, D, C).
constexpr int kTypeButtons[] = {IDC_TR_ADD_N, IDC_TR_ADD_B, IDC_TR_ADD_E,
                                IDC_TR_ADD_F, IDC_TR_ADD_D, IDC_TR_ADD_C};

// The check-mode buttons and their codes.
struct ModeButton {
    int id;
    std::int32_t mode;
};
// activate goes through these in order, so if several were checked the last one here would win.
constexpr ModeButton kModeButtons[] = {
    {IDC_TR_SEMISPACE, kSemispace},
    {IDC_TR_SEMISPACE_PRECHECK, kSemispacePrecheck},
    {IDC_TR_COLLISION, kCollision},
    {IDC_TR_COLLISION_PRECHECK, kCollisionPrecheck},
};

// What the No file state disables and Open enables.
constexpr int kFileControls[] = {IDC_TR_ADD_N,
                                 IDC_TR_ADD_B,
                                 IDC_TR_ADD_E,
                                 IDC_TR_ADD_F,
                                 IDC_TR_ADD_D,
                                 IDC_TR_ADD_C,
                                 IDC_TR_REMOVE,
                                 IDC_TR_VAR_LIST,
                                 IDC_TR_ACTION_LIST,
                                 IDC_TR_COLLISION,
                                 IDC_TR_COLLISION_PRECHECK,
                                 IDC_TR_SEMISPACE,
                                 IDC_TR_SEMISPACE_PRECHECK,
                                 IDC_TR_ADD_LOAD,
                                 IDC_TR_RESET,
                                 IDC_TR_ACTIVATE,
                                 IDC_TR_DEACTIVATE};

void showMessage(DialogPort& port, const TransitionMessage& m) {
    port.messageBox(m.text.c_str(), "Error", m.icon);
}

// A command that went out shows `sentText` in `controlId`; one that did not, its message.
void showOutcome(DialogPort& port, const TransitionMessage& result, int controlId,
                 const char* sentText) {
    if (result.sent())
        port.setText(controlId, sentText);
    else
        showMessage(port, result);
}

// The zone the Transition window shows: transitionsHeld + shownZone of its slot, or -1 when the
// window is closed or that number lies beyond the 128 zone entries.
int shownZoneNumber(ServerState& state) {
    const TransitionWindowState& w = state.transitionWindow;
    // Tested before w.slot is used: the slot number means something only while the window is open.
    if (state.dialogs.transition.load() == 0) return -1;
    const int zone = state.slots.slot(w.slot).transitionsHeld.load() + w.shownZone;
    // With 126 zones held, shownZone 1 is zone 127, the last entry; shownZone 2 would be 128 and
    // gives -1. Callers must test for -1 before they index zoneActions or zoneFormats.
    return zone < kMaxZones ? zone : -1;
}

// The first zone whose action list Open and Close may empty: neither held by the client nor
// waiting for its count after an upload.
int firstUnheldZone(const UserSlot& s) {
    // With 3 zones held and 2 uploaded but not yet counted by the client, this is 5: lists 3 and 4
    // belong to the upload and must survive.
    return s.transitionsHeld.load() + s.zonesUploaded.load();
}

}  // namespace

// The slot the window was opened for, not the one selected now: onInit reads selectedSlot once,
// and a later selection does not move this window to another user.
UserSlot& TransitionDialog::slot() {
    return state_.slots.slot(state_.transitionWindow.slot);
}

void TransitionDialog::onInit(DialogPort& port) {
    TransitionWindowState& w = state_.transitionWindow;
    const int i = state_.slots.selectedSlot.load();
    // When the slot cannot be registered, registered_ stays false and the shared window state is
    // not touched, so onDestroy clears nobody's action lists.
    if (!registerSlotWindow(state_.slots, i, 0, kTransitionEntry, *this, port.handle())) {
        port.close();
        return;
    }
    registered_ = true;
    // Set before the show calls below, which find their user through slot().
    w.slot = i;
    w.shownZone = 0;
    VariableCatalogue::fill(port, IDC_TR_VAR_LIST);
    showZoneCount(port);
    showCheckState(port);
    setFileControls(port, false);
}

void TransitionDialog::setFileControls(DialogPort& port, bool enabled) {
    for (int id : kFileControls) port.setEnabled(id, enabled);
}

void TransitionDialog::showZoneCount(DialogPort& port) {
    port.setText(IDC_TR_TOT_TRANS, formatNumber("Tot trans: %3d", slot().transitionsHeld.load()));
}

// Shows the slot's own flag. It replaces "Activating" or "Deactivating" once a check notice
// reaches onSlotNotify.
void TransitionDialog::showCheckState(DialogPort& port) {
    port.setText(IDC_TR_STATE, slot().transitionActive.load() == kOn ? "Transition: Active"
                                                                     : "Transition: Deactive");
}

bool TransitionDialog::onCommand(DialogPort& port, int commandId, int) {
    // The button's place gives the type code: the fourth, F, has k = 3 and adds with code 4.
    for (int k = 0; k < 6; ++k) {
        if (commandId == kTypeButtons[k]) {
            addVariable(port, k + 1);
            return true;
        }
    }
    switch (commandId) {
        case IDC_TR_OPEN:
            openFile(port);
            return true;
        case IDC_TR_NEXT:
            page(port, 1);
            return true;
        case IDC_TR_PREV:
            page(port, -1);
            return true;
        case IDC_TR_REMOVE:
            removeVariable(port);
            return true;
        case IDC_TR_SET_PRECISION:
            openPrecision(port);
            return true;
        case IDC_TR_ADD_LOAD:
            // "Uploading" stands until a notice brings the count back: kZonesHeld when the client
            // has taken the zones, kUploadFailed when it has not.
            showOutcome(port, addLoad(state_, state_.transitionWindow), IDC_TR_TOT_TRANS,
                        "Tot trans: Uploading");
            return true;
        case IDC_TR_ACTIVATE:
            activate(port);
            return true;
        case IDC_TR_RESET:
            showOutcome(port, resetZones(slot()), IDC_TR_TOT_TRANS, "Tot trans: Resetting");
            return true;
        case IDC_TR_DEACTIVATE:
            showOutcome(port, deactivateCheck(slot()), IDC_TR_STATE, "Transition: Deactivating");
            return true;
        case IDC_TR_CLOSE:
            port.close();
            return true;
        default:
            return false;
    }
}

void TransitionDialog::openFile(DialogPort& port) {
    TransitionWindowState& w = state_.transitionWindow;
    UserSlot& s = slot();
    // The file dialog writes straight into w.path, which addLoad reads later, so the old path is
    // kept to be put back on a refusal.
    char previous[kZonePathSize];
    std::memcpy(previous, w.path, sizeof previous);
    port.openFileDialog(w.path, kZonePathSize);
    if (w.path[0] != '\0') {
        std::string contents;
        // Checked against the zones already held, because the file's zones would be numbered after
        // them.
        const ZoneFileResult check = readZoneFile(w.path, s.transitionsHeld.load(), contents);
        // The scenario beside it is read with it; one that does not read refuses the file.
        const std::string refusal = !check.usable()
                                        ? zoneFileMessage(check)
                                        : readScenarioFile(w.path, zoneShapes(contents)).error;
        if (!refusal.empty()) {
            // Refused: the window, the zones and the file chosen before stay as they were.
            std::memcpy(w.path, previous, sizeof previous);
            port.messageBox(refusal.c_str(), "Error", MessageIcon::Warning);
            return;
        }
        // addLoad compares this count with the file's count when it reads the file again, and
        // refuses if they differ; page uses it as its limit.
        w.fileZoneCount = check.count;
        w.shownZone = 0;
    }
    // Reached only when the file was accepted or the path is empty. The lists of zones the client
    // holds or is about to count are left alone; those after them start empty for the new file.
    clearZoneActions(s.zoneActions, firstUnheldZone(s));
    showActionList(port);
    port.setText(IDC_TR_PATH, w.path);
    if (w.path[0] == '\0') return;
    // From here on a change in the held count also redraws the action list, in onSlotNotify.
    fileOpen_ = true;
    port.setText(IDC_TR_ZONE, formatNumber("%3d", 1));
    setFileControls(port, true);
}

void TransitionDialog::page(DialogPort& port, int step) {
    TransitionWindowState& w = state_.transitionWindow;
    const int next = w.shownZone + step;
    // For a file of 3 zones shownZone runs from 0 to 2 and the window shows 1 to 3; a step past
    // either end does nothing.
    if (next < 0 || next >= w.fileZoneCount) return;
    w.shownZone = next;
    port.setText(IDC_TR_ZONE, formatNumber("%3d", next + 1));
    showActionList(port);
}

// Rebuilds the list from the slot's data, one row for each action in the same order, so that row k
// is action k. removeVariable depends on this.
void TransitionDialog::showActionList(DialogPort& port) {
    port.listReset(IDC_TR_ACTION_LIST);
    const int zone = shownZoneNumber(state_);
    if (zone < 0) return;
    const ZoneActionList& actions = slot().zoneActions[zone];
    for (int k = 0; k < actions.actionCount; ++k) {
        const char* name = VariableCatalogue::nameOfIdentifier(actions.actionIds[k]);
        // An identifier without a name still gets a row, an empty one; leaving it out would shift
        // the rows after it against their actions.
        port.listAdd(IDC_TR_ACTION_LIST, name != nullptr ? name : "");
    }
}

void TransitionDialog::addVariable(DialogPort& port, int code) {
    const int zone = shownZoneNumber(state_);
    if (zone < 0) return;
    ZoneActionList& actions = slot().zoneActions[zone];
    // A negative row means nothing was chosen, and then neither the list nor the slot's data
    // changes.
    const int row = chooseCatalogueRow(port, state_, IDC_TR_VAR_LIST, actions.actionCount);
    if (row < 0) return;
    const int id = VariableCatalogue::identifierOfRow(row);
    // A catalogue row without an identifier takes the special type word, whichever type button was
    // pressed.
    if (id < 0) code = kSpecialTypeWord;
    // Both the slot's data and the window's list get the new entry, so that row numbers and action
    // indexes go on agreeing.
    actions.add(id, code);
    port.listAdd(IDC_TR_ACTION_LIST, VariableCatalogue::rowText(row));
}

void TransitionDialog::removeVariable(DialogPort& port) {
    const int k = port.listSelection(IDC_TR_ACTION_LIST);
    const int zone = shownZoneNumber(state_);
    // Both are tested before anything is deleted, so that the row and the action go together or
    // not at all.
    if (k < 0 || zone < 0) return;
    port.listDelete(IDC_TR_ACTION_LIST, k);
    slot().zoneActions[zone].remove(k);
}

void TransitionDialog::openPrecision(DialogPort& port) {
    // The lambda captures the server's state and not this dialog, so it does not need the dialog
    // object to exist when it is called.
    ServerState& state = state_;
    openVarPrecision(port, state_, IDC_TR_ACTION_LIST, [&state]() -> FormatTableRef {
        // Worked out at each call, so the table follows paging and changes in the held count. With
        // the window closed or the zone out of range, the reference returned is empty.
        const int zone = shownZoneNumber(state);
        if (zone < 0) return {};
        // The table is handed out together with the slot's formatLock, the lock that goes with
        // these formats.
        UserSlot& s = state.slots.slot(state.transitionWindow.slot);
        return {s.zoneFormats[zone].formats, &s.formatLock};
    });
}

void TransitionDialog::activate(DialogPort& port) {
    std::int32_t mode = kSemispace;  // with no button checked
    for (const ModeButton& b : kModeButtons)
        if (port.isChecked(b.id)) mode = b.mode;
    showOutcome(port, activateCheck(slot(), mode), IDC_TR_STATE, "Transition: Activating");
}

// The client's notices end the provisional texts the commands put up, such as "Uploading". True
// means the notice was one of this window's, even if nothing had to be redrawn.
bool TransitionDialog::onSlotNotify(DialogPort& port, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (wParam) {
        case kCheckSwitchedOff:
        case kCheckSwitchedOn:
            showCheckState(port);
            return true;
        case kZonesForgotten:
        case kZonesHeld:
            // Zone numbers start from transitionsHeld: on page 2, with none held, the window shows
            // zone 1; after 3 zones are held, the same page is zone 4.
            showZoneCount(port);
            // The page now stands for another zone of the slot: show that zone's list.
            if (fileOpen_) showActionList(port);
            return true;
        case kUploadFailed:
            // This notice carries a slot number, and another user's failed upload must not wipe
            // this window's text.
            if (lParam == state_.transitionWindow.slot) showZoneCount(port);
            return true;
        default:
            return false;
    }
}

void TransitionDialog::onDestroy() {
    // A window that never registered did not set transitionWindow.slot, so slot() could be another
    // user. For a registered one, lists typed in but not uploaded are dropped, while those of held
    // or waiting zones stay.
    if (registered_) clearZoneActions(slot().zoneActions, firstUnheldZone(slot()));
}

void openTransition(DialogOwner& owner, ServerState& state) {
    // The handle passed here is the one shownZoneNumber tests to tell whether the window is open.
    openOnce<TransitionDialog>(owner, state.dialogs.transition, IDD_TRANSITION, state);
}
