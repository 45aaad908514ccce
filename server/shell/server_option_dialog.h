// The Server Option dialog (108): shows the slot count and edits the four access limits.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

class ServerOptionDialog : public DialogLogic {
  public:
    explicit ServerOptionDialog(ServerState& state) : state_(state) {}
    void onInit(DialogPort& port) override;
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;

  private:
    ServerState& state_;
};

// The menu's "Server Option": opens the dialog unless it is open.
void openServerOption(DialogOwner& owner, ServerState& state);
