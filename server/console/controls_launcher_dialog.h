// The "Controlls open" launcher (dialog 114): opens the selected user's Engine controls once.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

class ControlsLauncherDialog : public DialogLogic {
  public:
    explicit ControlsLauncherDialog(ServerState& state) : state_(state) {}

    // "Engine" (1183): the Engine controls, owned by the launcher, once. Close (8): the launcher
    // goes, and the console it owns with it.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;

  private:
    ServerState& state_;
};

// The User Manager's "Failures generator": opens the launcher unless it is open.
void openControlsLauncher(DialogOwner& owner, ServerState& state);
