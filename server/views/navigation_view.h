// The Navigation view (dialog 116): the selected user's "navi" snapshot, refreshed on each
// WM_SNAPSHOT_READY.
#pragma once

#include "platform/dialog_port.h"

struct ServerState;

class NavigationView : public DialogLogic {
  public:
    explicit NavigationView(ServerState& state) : state_(state) {}

    // Registers the window in entry 5 of the selected slot, then raises the poll flag; closes at
    // once when that user is gone.
    void onInit(DialogPort& port) override;
    // Close (8): the window goes. Other commands are not handled.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;
    // Every control from the user's navSnapshot.
    bool onSnapshotReady(DialogPort& port) override;
    // Lowers the poll flag.
    void onDestroy() override;

  private:
    ServerState& state_;
    int slot_ = -1;
};

// The User Manager's "Navigation": opens the view unless it is open.
void openNavigationView(DialogOwner& owner, ServerState& state);
