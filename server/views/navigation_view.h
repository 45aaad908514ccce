// The Navigation view (dialog 116): the selected user's "navi" snapshot, refreshed on each
// WM_SNAPSHOT_READY.
#pragma once

#include "platform/dialog_port.h"

struct ServerState;

class NavigationView : public DialogLogic {
  public:
    explicit NavigationView(ServerState& state) : state_(state) {}

    // Registers the window in entry 5 of the selected slot and as the "navi" view, then raises
    // the poll flag.
    void onInit(DialogPort& port) override;
    // Close (8): the clearings, then the window goes. Other commands are not handled.
    bool onCommand(DialogPort& port, int commandId) override;
    // WM_SNAPSHOT_READY: every control from navSnapshot.
    bool onPrivate(DialogPort& port, unsigned message, std::uintptr_t wParam,
                   std::intptr_t lParam) override;
    void onDestroy() override;

  private:
    // Lowers the poll flag and forgets the window everywhere it was registered.
    void clearRegistrations();

    ServerState& state_;
    int slot_ = -1;
};
