// The "Special Var Options" window (dialog 119): the reference point of Oriented Position for the
// selected user.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

class ReferencePositionDialog : public DialogLogic {
  public:
    explicit ReferencePositionDialog(ServerState& state) : state_(state) {}

    // The four edits open empty. "OK" stores them as the selected user's referencePosition and
    // closes the window; every other command (the close box and Escape too) is ignored.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;

  private:
    ServerState& state_;
};

// Opens "Special Var Options" unless it is open. While it is open the type buttons of the
// variable windows add nothing.
void openSpecialVarOptions(DialogOwner& owner, ServerState& state);
