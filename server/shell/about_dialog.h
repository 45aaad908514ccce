// The About box (dialog 107): any command closes it.
#pragma once

#include "platform/dialog_port.h"

struct ServerState;

class AboutDialog : public DialogLogic {
  public:
    explicit AboutDialog(ServerState& state) : state_(state) {}
    bool onCommand(DialogPort& port, int commandId) override;
    void onDestroy() override;

  private:
    ServerState& state_;
};
