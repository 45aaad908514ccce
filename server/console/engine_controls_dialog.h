// The Engine controls dialog (113): the selected user's engine, start and valve orders and the
// status texts that the client's acknowledgements fill.
#pragma once

#include "dialog/dialog_port.h"

struct ServerState;

class EngineControlsDialog : public DialogLogic {
  public:
    explicit EngineControlsDialog(ServerState& state) : state_(state) {}

    // Registers the window in entry 4 of the selected slot, where acknowledgements find it, and
    // checks "Set"; closes at once when that user is gone.
    void onInit(DialogPort& port) override;
    // Close (8), or an order button: the order is sent, or refused with a message box.
    bool onCommand(DialogPort& port, int commandId, int notifyCode) override;
    // lParam = ackCode: the acknowledgement's status text and the forcings it releases.
    bool onSlotNotify(DialogPort& port, std::uintptr_t wParam, std::intptr_t lParam) override;

  private:
    ServerState& state_;
    int slot_ = -1;
};

// The launcher's "Engine": opens the console under `owner` unless entry 4 of the selected slot
// holds one already.
void openEngineControls(DialogOwner& owner, ServerState& state);
