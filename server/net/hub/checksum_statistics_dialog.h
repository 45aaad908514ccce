// The Checksum Statistics dialog (124): the count of unreadable bytes when it opened.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

class ChecksumStatisticsDialog : public DialogLogic {
  public:
    explicit ChecksumStatisticsDialog(ServerState& state) : state_(state) {}
    void onInit(DialogPort& port) override;
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;

  private:
    ServerState& state_;
};

// The User Manager's "Checksum Statistics": opens the dialog unless it is open.
void openChecksumStatistics(DialogOwner& owner, ServerState& state);
