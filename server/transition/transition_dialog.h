// The "Transition" window (dialog 117): one user's transition zones: the zone file, the action
// list of each of its zones, the upload and the client's crossing check.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;
struct UserSlot;
struct VarFormat;

class TransitionDialog : public DialogLogic {
  public:
    explicit TransitionDialog(ServerState& state) : state_(state) {}

    // Registers the window in entry 33 of the selected slot (closing at once when the user is
    // gone) and shows the slot's zone count and check state, in the No file state.
    void onInit(DialogPort& port) override;
    // The window's buttons; Close (8) is the only way out, the close box and Escape do nothing.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;
    // The client's notices (wParam 1 to 4), already applied to the slot: shows their texts and,
    // with a file open, the list of the zone the page now stands for. kUploadFailed (lParam the
    // slot): the zone count again in place of "Tot trans: Uploading".
    bool onSlotNotify(DialogPort& port, std::uintptr_t wParam, std::intptr_t lParam) override;
    // However the window goes, the action lists of the zones the client does not hold are emptied;
    // those of an upload still waiting for the client's count stay.
    void onDestroy() override;

  private:
    UserSlot& slot();
    void setFileControls(DialogPort& port, bool enabled);
    void openFile(DialogPort& port);
    void page(DialogPort& port, int step);
    // Fills the action listbox from the list of the zone shown.
    void showActionList(DialogPort& port);
    void addVariable(DialogPort& port, int code);
    void removeVariable(DialogPort& port);
    void openPrecision(DialogPort& port);
    void activate(DialogPort& port);
    void showZoneCount(DialogPort& port);
    void showCheckState(DialogPort& port);

    ServerState& state_;
    bool registered_ = false;
    bool fileOpen_ = false;  // the File open state
};

// The User Manager's "Load" of its "Transition zone" group: opens the window unless it is open.
void openTransition(DialogOwner& owner, ServerState& state);
