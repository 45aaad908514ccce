// The Checksum Statistics dialog (124): the count of unreadable bytes when it opened.
#pragma once

#include "platform/dialog_port.h"

struct ServerState;

class ChecksumStatisticsDialog : public DialogLogic {
  public:
    explicit ChecksumStatisticsDialog(ServerState& state) : state_(state) {}
    void onInit(DialogPort& port) override;
    bool onCommand(DialogPort& port, int commandId) override;
    void onDestroy() override;

  private:
    ServerState& state_;
};
