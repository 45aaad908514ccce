// The User Manager panel (dialog 101) of the selected user.
#pragma once

#include "platform/dialog_port.h"

// Ties one panel to one slot: onInit stores its window handle in the slot's entry, and onDestroy
// clears that entry while the slot is allocated.
struct ServerState;

class UserManagerDialog : public DialogLogic {
  public:
    UserManagerDialog(ServerState& state, int slot) : state_(state), slot_(slot) {}
    void onInit(DialogPort& port) override;
    bool onCommand(DialogPort& port, int commandId) override;
    void onDestroy() override;

  private:
    void goOut(DialogPort& port);
    void deleteUser(DialogPort& port);

    // Held by reference, so the state must outlive the dialog.
    ServerState& state_;
    int slot_;
};
