// The About box (dialog 107): any command closes it.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

class AboutDialog : public DialogLogic {
  public:
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;
};

// The menu's "About": opens the box unless it is open.
void openAbout(DialogOwner& owner, ServerState& state);
